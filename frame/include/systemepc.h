/* systemepc: the 99 entry points of a driver of this interface, for host
 * programs in C99 or C++.
 *
 * Three families: the unprefixed one and "std" use stdcall on 32-bit
 * Windows, "c" uses cdecl; everywhere else all three use the one C
 * convention. The families answer alike, except that ctitre and cdetail may
 * answer texts of their own. Four forms: integer and real (int channels,
 * int or double values), double (every number a double; channels rounded
 * halves away from zero after narrowing to single precision) and text
 * (every argument and result a text, c and std families only).
 *
 * Text results are owned by the library and stay valid until the next call
 * of an entry point that returns text: copy what you keep. They are never
 * null. Texts are single-byte Windows-1252. A channel a driver does not
 * define answers 777 (integer inputs), -777.0 (real inputs), 0 (binary
 * inputs) and the empty name; no entry point reports an error. */
#ifndef SYSTEMEPC_H
#define SYSTEMEPC_H

/* One prototype a line, for reading. */
/* clang-format off */

#if defined(_WIN32) && !defined(_WIN64)
#define SYSTEMEPC_STDCALL __stdcall
#define SYSTEMEPC_CDECL __cdecl
#else
#define SYSTEMEPC_STDCALL
#define SYSTEMEPC_CDECL
#endif

/* The library defines SYSTEMEPC_API as its export attribute; hosts need none. */
#ifndef SYSTEMEPC_API
#define SYSTEMEPC_API
#endif

#ifdef __cplusplus
#define SYSTEMEPC_NOEXCEPT noexcept
#else
#define SYSTEMEPC_NOEXCEPT
#endif

/* The convention of each family. */
#define SYSTEMEPC_STD SYSTEMEPC_STDCALL
#define SYSTEMEPC_C SYSTEMEPC_CDECL

#ifdef __cplusplus
extern "C" {
#endif

/* Analog inputs, as an integer (ea) and as a real (ead). */
SYSTEMEPC_API int SYSTEMEPC_STD ea(int channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API int SYSTEMEPC_C cea(int channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API int SYSTEMEPC_STD stdea(int channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API double SYSTEMEPC_STD ead(int channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API double SYSTEMEPC_C cead(int channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API double SYSTEMEPC_STD stdead(int channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API double SYSTEMEPC_STD eadouble(double channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API double SYSTEMEPC_C ceadouble(double channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API double SYSTEMEPC_STD stdeadouble(double channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_C ceadstr(const char* channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_STD stdeadstr(const char* channel) SYSTEMEPC_NOEXCEPT;

/* Binary inputs. */
SYSTEMEPC_API int SYSTEMEPC_STD eb(int channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API int SYSTEMEPC_C ceb(int channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API int SYSTEMEPC_STD stdeb(int channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API double SYSTEMEPC_STD ebdouble(double channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API double SYSTEMEPC_C cebdouble(double channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API double SYSTEMEPC_STD stdebdouble(double channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_C cebstr(const char* channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_STD stdebstr(const char* channel) SYSTEMEPC_NOEXCEPT;

/* Analog outputs, integer (sa) and real (sad); each answers its value. */
SYSTEMEPC_API int SYSTEMEPC_STD sa(int channel, int value) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API int SYSTEMEPC_C csa(int channel, int value) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API int SYSTEMEPC_STD stdsa(int channel, int value) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API double SYSTEMEPC_STD sad(int channel, double value) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API double SYSTEMEPC_C csad(int channel, double value) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API double SYSTEMEPC_STD stdsad(int channel, double value) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API double SYSTEMEPC_STD sadouble(double channel, double value) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API double SYSTEMEPC_C csadouble(double channel, double value) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API double SYSTEMEPC_STD stdsadouble(double channel, double value) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_C csadstr(const char* channel, const char* value) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_STD stdsadstr(const char* channel, const char* value) SYSTEMEPC_NOEXCEPT;

/* Binary outputs (there is no unprefixed sb); each answers its value. */
SYSTEMEPC_API int SYSTEMEPC_C csb(int channel, int value) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API int SYSTEMEPC_STD stdsb(int channel, int value) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API double SYSTEMEPC_STD sbdouble(double channel, double value) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API double SYSTEMEPC_C csbdouble(double channel, double value) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API double SYSTEMEPC_STD stdsbdouble(double channel, double value) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_C csbstr(const char* channel, const char* value) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_STD stdsbstr(const char* channel, const char* value) SYSTEMEPC_NOEXCEPT;

/* Read-back of what the outputs last stored. */
SYSTEMEPC_API int SYSTEMEPC_STD rsa(int channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API int SYSTEMEPC_C crsa(int channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API int SYSTEMEPC_STD stdrsa(int channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API double SYSTEMEPC_STD rsad(int channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API double SYSTEMEPC_C crsad(int channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API double SYSTEMEPC_STD stdrsad(int channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API double SYSTEMEPC_STD rsadouble(double channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API double SYSTEMEPC_C crsadouble(double channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API double SYSTEMEPC_STD stdrsadouble(double channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API int SYSTEMEPC_STD rsb(int channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API int SYSTEMEPC_C crsb(int channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API int SYSTEMEPC_STD stdrsb(int channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API double SYSTEMEPC_STD rsbdouble(double channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API double SYSTEMEPC_C crsbdouble(double channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API double SYSTEMEPC_STD stdrsbdouble(double channel) SYSTEMEPC_NOEXCEPT;

/* Channel names: each list runs from channel 0 to the first empty name. */
SYSTEMEPC_API const char* SYSTEMEPC_STD nea(int channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_C cnea(int channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_STD stdnea(int channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_STD nead(int channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_C cnead(int channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_STD stdnead(int channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_STD neadouble(double channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_C cneadouble(double channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_STD stdneadouble(double channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_C cneadstr(const char* channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_STD stdneadstr(const char* channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_STD neb(int channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_C cneb(int channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_STD stdneb(int channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_STD nebdouble(double channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_C cnebdouble(double channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_STD stdnebdouble(double channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_C cnebstr(const char* channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_STD stdnebstr(const char* channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_STD nsa(int channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_C cnsa(int channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_STD stdnsa(int channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_STD nsad(int channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_C cnsad(int channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_STD stdnsad(int channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_STD nsadouble(double channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_C cnsadouble(double channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_STD stdnsadouble(double channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_C cnsadstr(const char* channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_STD stdnsadstr(const char* channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_STD nsb(int channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_C cnsb(int channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_STD stdnsb(int channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_STD nsbdouble(double channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_C cnsbdouble(double channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_STD stdnsbdouble(double channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_C cnsbstr(const char* channel) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_STD stdnsbstr(const char* channel) SYSTEMEPC_NOEXCEPT;

/* Identification: the driver's title and a line about it. */
SYSTEMEPC_API const char* SYSTEMEPC_STD titre(void) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_C ctitre(void) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_STD stdtitre(void) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_STD detail(void) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_C cdetail(void) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_STD stddetail(void) SYSTEMEPC_NOEXCEPT;

/* A calibration request: returns when the driver's calibration is done,
 * with its answer. The text may be null. */
SYSTEMEPC_API const char* SYSTEMEPC_STD calibration(const char* text) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_C ccalibration(const char* text) SYSTEMEPC_NOEXCEPT;
SYSTEMEPC_API const char* SYSTEMEPC_STD stdcalibration(const char* text) SYSTEMEPC_NOEXCEPT;

#ifdef __cplusplus
}
#endif

/* clang-format on */

#endif /* SYSTEMEPC_H */
