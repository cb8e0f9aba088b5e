/*
 * Asks NetBIOS for the adapter numbers, resets them in turn and formats the hardware address of
 * the first that resets; the output is emptied first, so a failure leaves it empty.
 */
#include "AdapterMac.h"

#include <cstring>

#include "StartupTexts.h"
#include "nb30.h"

namespace {
UCHAR RunNetbios(UCHAR command, UCHAR lana, void* buffer, WORD length) {
  NCB ncb;
  std::memset(&ncb, 0, sizeof(ncb));
  ncb.ncb_command = command;
  ncb.ncb_lana_num = lana;
  ncb.ncb_buffer = static_cast<UCHAR*>(buffer);
  ncb.ncb_length = length;
  // NetBIOS names have a fixed width and are padded with blanks; the asterisk asks for the local
  // adapter.
  std::memset(ncb.ncb_callname, ' ', NCBNAMSZ);
  ncb.ncb_callname[0] = '*';
  return Netbios(&ncb);
}
}  // namespace

void GetAdapterMac(CString& out) {
  out.Empty();
  unsigned char enumBuffer[255] = {};
  if (RunNetbios(NCBENUM, 0, enumBuffer, sizeof(enumBuffer)) != NRC_GOODRET) return;
  LANA_ENUM lanas;
  std::memcpy(&lanas, enumBuffer, sizeof(enumBuffer) < sizeof(lanas) ? sizeof(enumBuffer) : sizeof(lanas));
  // Byte 0 holds the count, so at most 254 numbers fit behind it.
  int count = lanas.length < sizeof(enumBuffer) - 1 ? lanas.length : static_cast<int>(sizeof(enumBuffer) - 1);
  for (int i = 0; i < count; ++i) {
    UCHAR lana = enumBuffer[1 + i];
    if (RunNetbios(NCBRESET, lana, nullptr, 0) != NRC_GOODRET) continue;
    unsigned char status[600] = {};
    if (RunNetbios(NCBASTAT, lana, status, sizeof(status)) != NRC_GOODRET) return;
    ADAPTER_STATUS adapter;
    std::memcpy(&adapter, status, sizeof(adapter));
    const UCHAR* a = adapter.adapter_address;
    out.Format(kMacFormat, a[0], a[1], a[2], a[3], a[4], a[5]);
    return;
  }
}
