/* A host program in C that loads libPO8VAK.so and calls POVAK8 the way a foreign caller does. */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

#include "glexport/povak8_abi.h"

/* Qt and the ODBC drivers keep small allocations until exit. */
const char* __asan_default_options(void) { return "detect_leaks=0"; }

int main(int argc, char** argv) {
  if (argc != 6) {
    fprintf(stderr, "usage: %s <library> <connect path> <client code> <user> <period>\n", argv[0]);
    return 2;
  }
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (library == NULL) {
    fprintf(stderr, "%s\n", dlerror());
    return 3;
  }
  POVAK8Function* entry = (POVAK8Function*)dlsym(library, POVAK8_ENTRY_NAME);
  if (entry == NULL) {
    fprintf(stderr, "no entry %s\n", POVAK8_ENTRY_NAME);
    return 4;
  }
  entry(NULL, -1, "", 0, "", "", "", "", "", "", argv[4], 2012, 4, 0, 0, "", "", atol(argv[5]), 2, "Payroll",
        argv[2], argv[3]);
  printf("returned\n");
  return 0;
}
