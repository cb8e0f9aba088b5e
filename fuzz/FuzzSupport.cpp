/*
 * Initialises COM on the first call; later calls do nothing more.
 */
#include "FuzzSupport.h"

#include "objbase.h"

namespace fuzz {

void InitializeCom() {
  static const bool ready = SUCCEEDED(CoInitialize(nullptr));
  (void)ready;
}

}  // namespace fuzz
