// The program as a library with C linkage: the public interface is
// include/muntal/muntal.h, installed as <muntal/muntal.h>; driver/api.cc
// implements it over run_program, which the command-line program calls too.
#ifndef MUNTAL_DRIVER_API_H
#define MUNTAL_DRIVER_API_H

#include "include/muntal/muntal.h"

#endif  // MUNTAL_DRIVER_API_H
