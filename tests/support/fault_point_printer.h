// GoogleTest shows a fault point parameter by its name instead of its bytes.
// It finds PrintTo by argument-dependent lookup, so it lives beside the enum.
#ifndef KESTROVE_TESTS_SUPPORT_FAULT_POINT_PRINTER_H
#define KESTROVE_TESTS_SUPPORT_FAULT_POINT_PRINTER_H

#include <ostream>

#include "hostsim/oracle/fault_points.h"

namespace hostsim {

inline void PrintTo(FaultPoint point, std::ostream* os) {
  *os << FaultPointName(point);
}

}  // namespace hostsim

#endif
