/* The exported journal-export entry of libPO8VAK.so as C declarations, for its callers and itself. */
#ifndef GLEXPORT_POVAK8_ABI_H
#define GLEXPORT_POVAK8_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The 20 run-parameter slots in their order, then the connect path and the client code; every argument
   is pointer-sized, texts are zero-terminated and stay owned by the caller (a null text is empty). */
typedef void POVAK8Function(void* AppHandle, intptr_t PrinterIndex, const char* HideWageMode,
                            intptr_t SpareFlag, const char* FilterFlag, const char* EmpFilterSQL,
                            const char* EmpFilterSQL2, const char* FilterCaption, const char* SpareText,
                            const char* CustomFilterSQL, const char* UserId, intptr_t Year, intptr_t Month,
                            intptr_t Spare1, intptr_t Spare2, const char* RunFlag, const char* CompanyId,
                            intptr_t Period, intptr_t CycleSelector, const char* SystemName,
                            const char* ConnectPath, const char* ClientCode);

/* Services of a caller built from this project (its ui::MessageService and ui::WindowService objects),
   handed over before a call so the library's messages and windows go where the caller's go; null
   pointers: the library chooses for itself (see POVAK8_UI_VARIABLE). */
struct PO8VAKHostServices {
  void* messages;
  void* windows;
};
typedef void POVAK8HostServicesFunction(const struct PO8VAKHostServices* services);

#define POVAK8_LIBRARY_NAME "libPO8VAK.so"
#define POVAK8_ENTRY_NAME "POVAK8"
#define POVAK8_HOST_SERVICES_NAME "POVAK8HostServices"
/* "batch": messages are written to a log (POVAK8_LOG_VARIABLE names the file, else standard error) and
   answered No/Cancel, modal windows run their scripted form and progress is headless; for callers that
   cannot hand services over (tests, batch runs). */
#define POVAK8_UI_VARIABLE "GL_PO8VAK_UI"
#define POVAK8_LOG_VARIABLE "GL_PO8VAK_LOG"

#ifdef __cplusplus
}
#endif

#endif
