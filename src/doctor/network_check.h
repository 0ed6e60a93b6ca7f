// The network printer: whether it takes a connection on its port, and what
// a TSPL printer answers to the status query. Nothing is printed.
#pragma once

#include <vector>

#include "doctor/finding.h"
#include "printers/printer_info.h"
#include "printers/tcp_printer.h"

namespace doctor {

// The connect and status limits are printing's own (5 s and 1 s).
std::vector<Finding> checkNetwork(const printers::PrinterInfo& printer);

// The finding for a connection that failed.
Finding connectFinding(const printers::PrinterInfo& printer, const printers::TcpProbe& probe);

// The finding for a TSPL status byte, or for no answer at all.
Finding statusFinding(const std::string& printerID, std::optional<uint8_t> status);

}  // namespace doctor
