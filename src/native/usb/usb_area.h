// The USB area on libusb, for native::install.
#pragma once

#include "native/areas.h"

namespace native {

const zt_usb_area* realUsb();

}  // namespace native
