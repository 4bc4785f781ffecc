/* The boundary between the host and the plug-in library: ids and constants.
 *
 * Plain C. Exactly one flavour is built at a time: HOST_FLAVOUR_WINDOWS
 * (interface version 16049, a 576-byte registration record) or
 * HOST_FLAVOUR_MACOS (16000, 1152 bytes). The boundary is made of this header,
 * tables.h (the host's function tables), tag_record.h (what a tag type
 * registers) and entry_point.h (the library's one export).
 *
 * Threading: the host calls the entry point from one thread at a time, and
 * never while a hook (an entry of a registration record) runs. The plug-in
 * keeps state only in its instances, apart from what its entry point sets
 * up: once a call of the entry point has returned it writes no global (the
 * stand-in host makes the library's global data read-only then, and stops
 * at such a write). So hooks of different instances may run on different
 * threads at once. The hooks of one instance run one at a time; copy_to is
 * a hook of both its instances, and allocate of none yet. The plug-in calls
 * the tables only from inside a call of the host, on that call's thread;
 * the host answers table calls of hooks that run at once. The plug-in takes
 * no locks. */
#ifndef KESTROVE_HOST_ABI_IDS_H
#define KESTROVE_HOST_ABI_IDS_H

#include <stddef.h>
#include <stdint.h>

#if defined(HOST_FLAVOUR_WINDOWS) == defined(HOST_FLAVOUR_MACOS)
#error "define exactly one of HOST_FLAVOUR_WINDOWS and HOST_FLAVOUR_MACOS"
#endif
#if defined(_WIN32) && !defined(HOST_FLAVOUR_WINDOWS)
#error "a Windows build is the Windows flavour"
#endif
#if defined(__APPLE__) && !defined(HOST_FLAVOUR_MACOS)
#error "a macOS build is the macOS flavour"
#endif

/* Layout checks that hold in C and in C++ alike. */
#ifdef __cplusplus
#define HOST_ABI_ASSERT(condition, message) static_assert(condition, message)
#else
#define HOST_ABI_ASSERT(condition, message) _Static_assert(condition, message)
#endif

#ifdef __cplusplus
extern "C" {
#endif

#if defined(HOST_FLAVOUR_WINDOWS)
enum { HOST_API_VERSION = 16049, HOST_TAG_RECORD_SIZE = 576 };
#else
enum { HOST_API_VERSION = 16000, HOST_TAG_RECORD_SIZE = 1152 };
#endif

/* Host libraries, found by id through the library table. */
enum HostLibraryId {
  HOST_LIBRARY_DESCRIPTIONS = 1000467, /* parameter ids and descriptions */
  HOST_LIBRARY_INCLUDE_LISTS = 1009290 /* include lists; also their custom data type */
};

enum HostPluginType { HOST_PLUGIN_TYPE_TAG = 6 };

/* The data type of a parameter id's level; 0 matches any. */
enum HostDataType {
  HOST_DATA_TYPE_ANY = 0,
  HOST_DATA_TYPE_INT32 = 15,
  HOST_DATA_TYPE_REAL = 19,
  HOST_DATA_TYPE_TIME = 22
};

/* Node message types, as the message hook gets them. */
enum HostMessageType { HOST_MESSAGE_BUTTON_COMMAND = 18 };

/* Bits of a node's dirty mark. */
enum HostDirtyFlag { HOST_DIRTY_DESCRIPTION = 64 };

/* Bits the description hook ORs into its flags. */
enum HostDescriptionFlag { HOST_DESCRIPTION_LOADED = 2 };

/* Keys of a parameter's settings container. */
enum HostDescriptionSettingKey { HOST_CYCLE_ENTRIES_KEY = 14 };

enum HostBitmapSetting { HOST_BITMAP_SETTING_SCALE = 100 };

/* Parameters of a document. */
enum HostDocumentParameter { HOST_DOC_CURRENT_TIME = 1000, HOST_DOC_FRAME_RATE = 1001 };

/* Parameters of an object, and the modes they hold. */
enum HostObjectParameter { HOST_OBJECT_SHOW_IN_EDITOR = 901, HOST_OBJECT_SHOW_IN_RENDER = 902 };
enum HostVisibilityMode { HOST_SHOW_ON = 0, HOST_SHOW_OFF = 1, HOST_SHOW_DEFAULT = 2 };

/* Selectors of the animation table's track_curve. */
enum HostCurveCreation {
  HOST_CURVE_FIND = 0,  /* answer the track's curve, or null when it has none */
  HOST_CURVE_CREATE = 1 /* make the curve when the track has none yet */
};
enum HostCurveKind { HOST_CURVE_VALUES = 1 /* the curve of the track's keyed values */ };

#ifdef __cplusplus
}
#endif

#endif
