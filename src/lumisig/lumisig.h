/* Lumisig: drives a USB presence light of the Busylight family.
 *
 * Plain C interface in the platform's C calling convention. Every function runs on the
 * caller's GUI thread inside a Qt application; errors inside the library are shown in a box
 * "Fehler" and never reach the caller. */
#ifndef LUMISIG_H
#define LUMISIG_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define LUMISIG_API __declspec(dllexport)
#else
#define LUMISIG_API __attribute__((visibility("default")))
#endif

/* Results of _CallBusyLightWrite. */
#define LUMISIG_OK 0                /* profile found and its block written (or logged) */
#define LUMISIG_ERROR (-1)          /* an error occurred; it was shown */
#define LUMISIG_TABLE_NOT_OPEN (-2) /* the profile table is not open */
#define LUMISIG_NO_PROFILE (-3)     /* no profile of that name; nothing written */
#define LUMISIG_NO_DIALOG (-10)     /* _CallDialogBusyLight was not called */

/* Receives the light's status: its position in the device list (0 or more), -1 when no light
 * is active or the library closes. */
typedef void (*LumisigStatusCallback)(int32_t status);

/* Stores the callback; once the light's owner exists, reports its status at once. */
LUMISIG_API void _SetCallback(LumisigStatusCallback callback);
/* Hands a status to the stored callback. */
LUMISIG_API void _BusylightChange(int32_t status);
/* Creates the light's owner once: its profile table "Lumisig" is read through the Qt SQL
 * connection named `connectionName` (UTF-8) of this process, and the light is looked for.
 * A `show` other than 0 opens the profile editor. */
LUMISIG_API void _CallDialogBusyLight(const char* connectionName, uint8_t show);
/* Writes the profile `profile` (zero-terminated UTF-16) to the light; see the results. */
LUMISIG_API int32_t _CallBusyLightWrite(const char16_t* profile);
/* Reports -1 and frees the light's owner, its editor and its table. */
LUMISIG_API void _CallBusyLightClose(void);
/* Keeps a playing light alive; does nothing before _CallDialogBusyLight. */
LUMISIG_API void _CallKeepAliveBusylight(void);

#ifdef __cplusplus
}
#endif

#endif /* LUMISIG_H */
