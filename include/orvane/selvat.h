/* The data-exchange library (libselvat.so) that the main program and the
 * plug-ins link. Texts are zero-terminated UTF-8; the library neither keeps
 * nor frees what it is given (a value to save is copied). No function
 * throws; a save that cannot write its file leaves the file as it was, and
 * keeps and tells the value (below). */
#ifndef ORVANE_SELVAT_H
#define ORVANE_SELVAT_H

#include <stdint.h>

#include "valuetable.h"

#if defined(__GNUC__)
#define SELVAT_API __attribute__((visibility("default")))
#else
#define SELVAT_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The Unicode code point to display for an RDS character code; only the low
 * byte of code counts. selector 1 is the display conversion, the only one
 * defined; other selectors give the same result. Codes 128..255 follow the
 * RDS basic character set (code table G0); codes below 128 are returned
 * unchanged. */
SELVAT_API uint32_t CharConv(int32_t code, int32_t selector);

/* Sets key to value in the host's table the way the host itself does:
 * replace, else append, else drop when all 256 entries are in use; both
 * texts cut to 255 bytes. A null key or table does nothing; a null value is
 * the empty text. */
SELVAT_API void AddValue(const char* key, const char* value, TValueTable* hostRef);

/* Store a value under key in section of the ini-format workspace file,
 * keeping everything else in the file. Each save reads, changes and writes
 * the file whole, with every other writer of it (any thread, any library,
 * another process) held off where it can be; when another writer got in
 * between all the same, the file is read again and the value applied
 * again, so no writer's values are lost. A file that holds other data stays
 * as it is. A value that cannot be written (a full disk, a file of other
 * data, a file that kept changing) is kept, seen by LoadInteger and
 * LoadPChar, and written with the next save of that file (or handed to the
 * host with its batch); each such failure is told (SetSaveFailureProc). A
 * null file, section or key does nothing; a null text is the empty text. */
SELVAT_API void SaveInteger(const char* file, const char* section, const char* key, int32_t value);
SELVAT_API void SavePChar(const char* file, const char* section, const char* key, const char* text);

/* The host's own pair, around one command to the plug-ins; plug-ins never
 * call them. Between BeginSaveBatch and EndSaveBatch the SaveInteger and
 * SavePChar calls of the calling thread for exactly that file name are held
 * in memory, and LoadInteger and LoadPChar of that thread read the file with
 * them in place; EndSaveBatch writes them, after the values kept from failed
 * saves of that file, in one write onto the file as it is then, as a save
 * does (above). Saves from other threads and to other files are written at
 * once. Pairs may nest; the outermost EndSaveBatch writes. A null file does
 * nothing. */
SELVAT_API void BeginSaveBatch(const char* file);
SELVAT_API void EndSaveBatch(const char* file);

/* One held value, handed to the host; the texts live until it returns. It
 * must not throw. */
typedef void (*TSaveBatchValueProc)(void* context, const char* section, const char* key,
                                    const char* value);

/* EndSaveBatch for a host that writes the held values itself, with its own,
 * in one write: when it ends the outermost pair, take receives the values
 * kept from failed saves of that file and then every held value, in the
 * order saved and with context; they are the host's from then on, and
 * nothing is written. An inner end only ends its pair. A null file or take
 * does nothing. */
SELVAT_API void TakeSaveBatch(const char* file, TSaveBatchValueProc take, void* context);

/* Told of each save that could not write its file: the file as the saver
 * named it, the errno of the failure (0 when no system call failed) and
 * its cause in words (the system's words for the errno, in the locale in
 * force). Called on the thread that saved, with no lock of the library
 * held; it must not throw. The values are kept (above). */
typedef void (*TSaveFailureProc)(void* context, const char* file, int32_t error, const char* reason);

/* The host's: proc (null for none) is told of every failed save from now
 * on, with context. Without one, each failure is written to standard
 * error. */
SELVAT_API void SetSaveFailureProc(TSaveFailureProc proc, void* context);

/* The stored integer (optional "-" and decimal digits, blanks around them
 * aside), or def when the file, section or key is missing or the text is no
 * such integer. */
SELVAT_API int32_t LoadInteger(const char* file, const char* section, const char* key, int32_t def);

/* The stored text in UTF-8 (bytes of the file that are not UTF-8 read as
 * Windows-1252), or def as given (null: the empty text) when it is missing.
 * The result is a copy owned by the library, valid in the calling thread
 * until its next LoadPChar call. */
SELVAT_API const char* LoadPChar(const char* file, const char* section, const char* key,
                                 const char* def);

#ifdef __cplusplus
}
#endif
#endif
