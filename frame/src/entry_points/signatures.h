// The C types behind the entry-point list's family and signature columns,
// as macros that a SYSTEMEPC_ENTRY_POINT definition pastes together:
//   SYSTEMEPC_CONVENTION_<family>    the calling convention (conventions.h)
//   SYSTEMEPC_RESULT_<signature>     the result type
//   SYSTEMEPC_PARAMETERS_<signature> the parameter list, with names
//   SYSTEMEPC_ARGUMENTS_<signature>  the same names, for forwarding a call
// A signature is named result_arguments; "text" is const char*
// (NUL-terminated, Windows-1252), a result text is a result string.
#pragma once

// clang-format off
#define SYSTEMEPC_RESULT_int_int              int
#define SYSTEMEPC_RESULT_int_int_int          int
#define SYSTEMEPC_RESULT_double_int           double
#define SYSTEMEPC_RESULT_double_int_double    double
#define SYSTEMEPC_RESULT_double_double        double
#define SYSTEMEPC_RESULT_double_double_double double
#define SYSTEMEPC_RESULT_text_void            const char*
#define SYSTEMEPC_RESULT_text_int             const char*
#define SYSTEMEPC_RESULT_text_double          const char*
#define SYSTEMEPC_RESULT_text_text            const char*
#define SYSTEMEPC_RESULT_text_text_text       const char*

#define SYSTEMEPC_PARAMETERS_int_int              (int channel)
#define SYSTEMEPC_PARAMETERS_int_int_int          (int channel, int value)
#define SYSTEMEPC_PARAMETERS_double_int           (int channel)
#define SYSTEMEPC_PARAMETERS_double_int_double    (int channel, double value)
#define SYSTEMEPC_PARAMETERS_double_double        (double channel)
#define SYSTEMEPC_PARAMETERS_double_double_double (double channel, double value)
#define SYSTEMEPC_PARAMETERS_text_void            (void)
#define SYSTEMEPC_PARAMETERS_text_int             (int channel)
#define SYSTEMEPC_PARAMETERS_text_double          (double channel)
#define SYSTEMEPC_PARAMETERS_text_text            (const char* channel)
#define SYSTEMEPC_PARAMETERS_text_text_text       (const char* channel, const char* value)

#define SYSTEMEPC_ARGUMENTS_int_int              (channel)
#define SYSTEMEPC_ARGUMENTS_int_int_int          (channel, value)
#define SYSTEMEPC_ARGUMENTS_double_int           (channel)
#define SYSTEMEPC_ARGUMENTS_double_int_double    (channel, value)
#define SYSTEMEPC_ARGUMENTS_double_double        (channel)
#define SYSTEMEPC_ARGUMENTS_double_double_double (channel, value)
#define SYSTEMEPC_ARGUMENTS_text_void            ()
#define SYSTEMEPC_ARGUMENTS_text_int             (channel)
#define SYSTEMEPC_ARGUMENTS_text_double          (channel)
#define SYSTEMEPC_ARGUMENTS_text_text            (channel)
#define SYSTEMEPC_ARGUMENTS_text_text_text       (channel, value)
// clang-format on
