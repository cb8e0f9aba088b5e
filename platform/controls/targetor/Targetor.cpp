// Stand-in of the print-target control Targetor: method 5 answers the printer the box office
// set up for ticket printing, from [Target] Printer= of $TARGETOR_SETTINGS (else targetor.ini in
// the layer's data folder), read afresh on every call; empty when none is set.
#include <new>

#include "DispatchControl.h"

namespace {

constexpr DISPID kPrintTargetMethod = 5;

class TargetControl final : public winlayer::DispatchControl {
 protected:
  HRESULT Call(DISPID id, winlayer::ControlCall& call) override {
    if (id != kPrintTargetMethod) return DISP_E_MEMBERNOTFOUND;
    std::string file = winlayer::ControlSettingsFile("TARGETOR_SETTINGS", "targetor.ini");
    call.ReturnText(winlayer::ControlSetting(file, "Target", "Printer"));
    return S_OK;
  }
};

winlayer::DispatchControl* MakeTargetControl() { return new (std::nothrow) TargetControl; }

}  // namespace

// {C27F9B40-61D8-4E3A-B5F2-0A9E47D318C6}
WINLAYER_DISPATCH_CONTROL("Targetor.PrintTarget.1", "Targetor Print Target Control", MakeTargetControl, 0xC27F9B40,
                          0x61D8, 0x4E3A, 0xB5, 0xF2, 0x0A, 0x9E, 0x47, 0xD3, 0x18, 0xC6)
