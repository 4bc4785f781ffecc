/* The contract between the host and the plug-in library.
 *
 * Plain C: structs of function pointers, opaque handles, fixed-width integers.
 * The host hands the plug-in one table block at load; its first 32-bit word is
 * the host's interface version. Every table's functions may be called only
 * between the load and the end that balances it.
 *
 * Handles are opaque and owned by the host unless a comment says otherwise.
 * A function that "answers null" on failure never returns a dangling handle.
 *
 * Exactly one flavour is built at a time: HOST_FLAVOUR_WINDOWS (interface
 * version 16049, one-word forwarding entries) or HOST_FLAVOUR_MACOS (16000,
 * two-word forwarding entries, the size of a member pointer there). */
#ifndef KESTROVE_HOST_ABI_H
#define KESTROVE_HOST_ABI_H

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

#ifdef __cplusplus
extern "C" {
#endif

#if defined(HOST_FLAVOUR_WINDOWS)
enum { HOST_API_VERSION = 16049, HOST_TAG_RECORD_SIZE = 576 };
#else
enum { HOST_API_VERSION = 16000, HOST_TAG_RECORD_SIZE = 1152 };
#endif

/* ---- ids ---------------------------------------------------------------- */

enum HostEntryAction {
  HOST_ACTION_LOAD = 1,
  HOST_ACTION_START = 2,
  HOST_ACTION_END = 3,
  HOST_ACTION_QUERY = 4,
  HOST_ACTION_PLUGIN_MESSAGE = 6
};

enum HostEntryAnswer {
  HOST_ANSWER_TRUE = 1,
  HOST_ANSWER_FALSE = 0,
  HOST_ANSWER_UNKNOWN = -1,
  HOST_ANSWER_REFUSED = -3,
  HOST_ANSWER_QUERY = 5
};

enum HostPluginMessage { HOST_PLUGIN_MESSAGE_NONE = 0, HOST_PLUGIN_MESSAGE_LOAD_RESOURCE = 1 };

enum HostLibraryId {
  HOST_LIBRARY_DESCRIPTIONS = 1000467, /* parameter ids and descriptions */
  HOST_LIBRARY_INCLUDE_LISTS = 1009290 /* include lists; also their custom data type */
};

enum HostPluginType { HOST_PLUGIN_TYPE_TAG = 6 };

enum HostDataType {
  HOST_DATA_TYPE_ANY = 0,
  HOST_DATA_TYPE_INT32 = 15,
  HOST_DATA_TYPE_REAL = 19,
  HOST_DATA_TYPE_TIME = 22
};

enum HostMessageType { HOST_MESSAGE_BUTTON_COMMAND = 18 };

enum HostDirtyFlag { HOST_DIRTY_DESCRIPTION = 64 };

enum HostDescriptionFlag { HOST_DESCRIPTION_LOADED = 2 };

enum HostDescriptionSettingKey { HOST_CYCLE_ENTRIES_KEY = 14 };

enum HostBitmapSetting { HOST_BITMAP_SETTING_SCALE = 100 };

enum HostDocumentParameter { HOST_DOC_CURRENT_TIME = 1000, HOST_DOC_FRAME_RATE = 1001 };

enum HostObjectParameter { HOST_OBJECT_SHOW_IN_EDITOR = 901, HOST_OBJECT_SHOW_IN_RENDER = 902 };

enum HostVisibilityMode { HOST_SHOW_ON = 0, HOST_SHOW_OFF = 1, HOST_SHOW_DEFAULT = 2 };

/* ---- handles and plain values --------------------------------------------- */

typedef struct HostString HostString;
typedef struct HostFilename HostFilename;
typedef struct HostContainer HostContainer;
typedef struct HostNode HostNode; /* documents, objects, tags and tracks */
typedef struct HostValue HostValue;
typedef struct HostParamId HostParamId;
typedef struct HostDescription HostDescription;
typedef struct HostIncludeList HostIncludeList;
typedef struct HostBitmap HostBitmap;
typedef struct HostResource HostResource;
typedef struct HostCurve HostCurve;
typedef struct HostKey HostKey;
typedef struct HostStream HostStream;

/* A rational time in seconds: numerator / denominator. The host hands it out
 * and takes it by address in exactly this layout. */
typedef struct HostTime {
  double numerator;
  double denominator;
} HostTime;

/* A weak reference to a node. The serial is unique for the life of the host
 * process, so a reference to a deleted node never resolves, even when a new
 * node is allocated at the same address. Plain data: the holder owns nothing. */
typedef struct HostNodeRef {
  HostNode* node;
  uint64_t serial;
} HostNodeRef;

/* The data of HOST_MESSAGE_BUTTON_COMMAND: begins with the pressed parameter.
 * The id lives as long as the message call. */
typedef struct HostButtonMessage {
  const HostParamId* id;
} HostButtonMessage;

/* ---- tables ------------------------------------------------------------- */

typedef struct HostMemoryTable {
  /* A zero-filled block, or null. file and line name the request; both are
   * static strings of the caller. */
  void* (*alloc_clear)(size_t size, const char* file, int32_t line);
  /* Resizes block (null: a new block). Bytes past the old size are zero. On
   * failure answers null and the old block stays valid and owned by the caller. */
  void* (*resize)(void* block, size_t size, const char* file, int32_t line);
  /* Returns a block to the host; null is ignored. */
  void (*free_block)(void* block);
} HostMemoryTable;

typedef struct HostStringTable {
  /* A new string owned by the caller (destroy it), or null. */
  HostString* (*create)(const char* utf8);
  /* The host's one text form for a number, owned by the caller, or null. */
  HostString* (*from_int64)(int64_t value);
  /* Appends tail to string; answers 1 on success. */
  int32_t (*append)(HostString* string, const HostString* tail);
  /* Null is ignored. */
  void (*destroy)(HostString* string);
} HostStringTable;

typedef struct HostFilenameTable {
  /* Every answer is a new name owned by the caller (destroy it), or null. */
  HostFilename* (*copy)(const HostFilename* name);
  /* The folder that holds name. */
  HostFilename* (*directory)(const HostFilename* name);
  /* folder/component. */
  HostFilename* (*join)(const HostFilename* folder, const HostString* component);
  /* The relative name given as text, such as "res". */
  HostFilename* (*relative)(const HostString* text);
  /* The host's start-up folder. */
  HostFilename* (*startup_folder)(void);
  /* The last component without its suffix, owned by the caller, or null. */
  HostString* (*stem)(const HostFilename* name);
  /* 1 when both name the same path. */
  int32_t (*equals)(const HostFilename* a, const HostFilename* b);
  /* Null is ignored. */
  void (*destroy)(HostFilename* name);
} HostFilenameTable;

typedef struct HostConsoleTable {
  /* One line on the host's console. */
  void (*print_line)(const HostString* line);
} HostConsoleTable;

typedef struct HostDiagnosticsTable {
  /* A critical entry for developers; the channel prints nothing. */
  void (*critical)(const char* text, const char* file, int32_t line);
} HostDiagnosticsTable;

typedef struct HostContainerTable {
  int32_t (*get_int32)(const HostContainer* container, int32_t id, int32_t fallback);
  void (*set_int32)(HostContainer* container, int32_t id, int32_t value);
  /* The sub-container stored under id, owned by container, or null. */
  HostContainer* (*get_container)(HostContainer* container, int32_t id);
  void (*set_string)(HostContainer* container, int32_t id, const HostString* value);
  /* The custom data of the given type stored under id, owned by container,
   * or null (nothing there, or data of another type). */
  void* (*get_custom_data)(HostContainer* container, int32_t id, int32_t type);
} HostContainerTable;

typedef struct HostNodeTable {
  /* The node's parameter container, owned by the node, or null. */
  HostContainer* (*data_container)(HostNode* node);
  /* The registered type id of the node (a plug-in id for plug-in nodes). */
  int32_t (*type_id)(const HostNode* node);
  /* The document that holds the node (a document answers itself), or null. */
  HostNode* (*document)(HostNode* node);
  /* The object that carries a tag, or null. */
  HostNode* (*tag_object)(HostNode* tag);
  /* Reads a parameter into value; answers 1 on success. */
  int32_t (*get_parameter)(HostNode* node, const HostParamId* id, HostValue* value, int32_t flags);
  /* Writes a parameter; answers 1 on success. The host copies the value: the
   * caller keeps it and may write it again. */
  int32_t (*set_parameter)(HostNode* node, const HostParamId* id, const HostValue* value, int32_t flags);
  void (*set_dirty)(HostNode* node, int32_t flags);
  /* Fills a weak reference to node (null node: an empty reference). */
  void (*reference)(HostNode* node, HostNodeRef* ref);
  /* The node a reference names, or null once that node was deleted. */
  HostNode* (*resolve)(const HostNodeRef* ref);
} HostNodeTable;

typedef struct HostValueTable {
  /* Every answer is a new value owned by the caller (destroy it), or null. A
   * value lives until it is destroyed, across calls of the host's hooks. */
  HostValue* (*create)(void);
  HostValue* (*create_int32)(int32_t value);
  /* The integer held, 0 for a value of another type. */
  int32_t (*get_int32)(const HostValue* value);
  /* The time pair inside the value (0/1 for a value of another type); valid
   * while the value lives. Never null. */
  const HostTime* (*get_time)(const HostValue* value);
  /* Null is ignored. */
  void (*destroy)(HostValue* value);
} HostValueTable;

typedef struct HostLibraryTable {
  /* The table of library id, or null when the host has none of at least
   * table_size bytes. */
  const void* (*find)(int32_t library_id, int32_t table_size);
} HostLibraryTable;

typedef struct HostBitmapTable {
  /* A new empty bitmap owned by the caller, or null. */
  HostBitmap* (*create)(void);
  /* Loads an image file; answers 1 on success. */
  int32_t (*load)(HostBitmap* bitmap, const HostFilename* file);
  void (*set_real)(HostBitmap* bitmap, int32_t setting, double value);
  /* Null is ignored. */
  void (*destroy)(HostBitmap* bitmap);
} HostBitmapTable;

typedef struct HostResourceTable {
  /* Loads the resource folder; a handle owned by the caller until freed, or null. */
  HostResource* (*load)(const HostFilename* folder);
  /* Frees a loaded resource; value is handed back as the host asks. */
  void (*free)(HostResource* resource, int32_t value);
} HostResourceTable;

typedef struct HostRegistryTable {
  /* Registers a plug-in; the host copies what it keeps of name and record
   * (and the record's icon) during the call. Answers 0 on failure. */
  int32_t (*register_plugin)(int32_t version, int32_t type, int32_t id, const HostString* name,
                             const void* record, int32_t record_size);
} HostRegistryTable;

typedef struct HostAnimationTable {
  /* The track of object that animates parameter id, owned by object, or null. */
  HostNode* (*find_track)(HostNode* object, const HostParamId* id);
  /* Takes a track off its object, or gives back one allocated and not
   * inserted yet; the host frees it. */
  void (*remove_track)(HostNode* track);
  /* A new track for parameter id of object, owned by the caller until it is
   * inserted, or null. */
  HostNode* (*allocate_track)(HostNode* object, const HostParamId* id);
  /* object takes ownership of track. */
  void (*insert_track)(HostNode* object, HostNode* track);
  /* The track's curve, owned by the track, or null. */
  HostCurve* (*track_curve)(HostNode* track, int32_t create, int32_t index);
  /* A new key at time on curve, owned by the curve, or null. */
  HostKey* (*add_key)(HostCurve* curve, const HostTime* time, int32_t flags);
  /* Answers 1 on success. */
  int32_t (*set_key_value)(HostKey* key, HostCurve* curve, const HostValue* value);
} HostAnimationTable;

typedef struct HostStreamTable {
  /* Each answers 1 on success. A read fails at the end of the node's data,
   * on a value of another type, or once the stream is damaged. */
  int32_t (*write_int32)(HostStream* stream, int32_t value);
  int32_t (*write_int64)(HostStream* stream, int64_t value);
  int32_t (*read_int32)(HostStream* stream, int32_t* value);
  int32_t (*read_int64)(HostStream* stream, int64_t* value);
  /* Bytes of the node's data still unread (0 when writing). */
  int64_t (*remaining)(HostStream* stream);
} HostStreamTable;

/* Parameter ids and descriptions (library HOST_LIBRARY_DESCRIPTIONS). */
typedef struct HostDescriptionLibrary {
  /* A one-level id, owned by the caller (destroy it), or null. It lives until
   * it is destroyed, across calls of the host's hooks; destroy it through the
   * same library before the plug-in's last end. */
  HostParamId* (*id_create)(int32_t id, int32_t data_type, int32_t creator);
  void (*id_destroy)(HostParamId* id);
  /* Fills level index of id; answers 1 when id has that level. */
  int32_t (*id_level)(const HostParamId* id, int32_t index, int32_t* level_id, int32_t* data_type,
                      int32_t* creator);
  /* 1 when prefix matches the first levels of id, level by level; a data type
   * or creator of 0 on either side matches any. */
  int32_t (*id_is_prefix)(const HostParamId* prefix, const HostParamId* id);
  /* Registers the description resource name for type_id; 0 on failure. */
  int32_t (*register_description)(int32_t type_id, const HostString* name, HostResource* resource);
  /* Loads the description registered for type_id; 1 on success. */
  int32_t (*load)(HostDescription* description, int32_t type_id);
  /* The single parameter the host is building, or null for the whole one. */
  const HostParamId* (*single_requested)(HostDescription* description);
  /* The settings of a loaded parameter, owned by the description, or null. */
  HostContainer* (*parameter_settings)(HostDescription* description, const HostParamId* id);
} HostDescriptionLibrary;

/* Include lists (library HOST_LIBRARY_INCLUDE_LISTS). Objects are resolved in
 * the given document; an empty or deleted entry resolves to null. */
typedef struct HostIncludeListLibrary {
  int32_t (*count)(const HostIncludeList* list);
  HostNode* (*object_at)(const HostIncludeList* list, HostNode* document, int32_t index);
  /* The position of object, or -1. */
  int32_t (*position_of)(const HostIncludeList* list, HostNode* document, const HostNode* object);
} HostIncludeListLibrary;

/* The block the host hands over at load. Every table pointer is non-null. */
typedef struct HostTables {
  int32_t version; /* the host's interface version: first word */
  int32_t reserved;
  const HostMemoryTable* memory;
  const HostStringTable* strings;
  const HostFilenameTable* filenames;
  const HostConsoleTable* console;
  const HostDiagnosticsTable* diagnostics;
  const HostContainerTable* containers;
  const HostNodeTable* nodes;
  const HostValueTable* values;
  const HostLibraryTable* libraries;
  const HostBitmapTable* bitmaps;
  const HostResourceTable* resources;
  const HostRegistryTable* registry;
  const HostAnimationTable* animation;
  const HostStreamTable* streams;
} HostTables;

/* ---- the tag registration record ------------------------------------------ */

/* A forwarding entry: a plain function whose first argument is the instance
 * the host got from allocate. In the macOS flavour each entry takes two words,
 * the size of a member pointer there; the second word is always 0. */
#if defined(HOST_FLAVOUR_MACOS)
#define HOST_ENTRY(return_type, name, ...)          \
  return_type (*name)(void* instance, __VA_ARGS__); \
  intptr_t name##_adjust
#else
#define HOST_ENTRY(return_type, name, ...) return_type (*name)(void* instance, __VA_ARGS__)
#endif

enum { HOST_TAG_RECORD_ENTRY_COUNT = 20 };

typedef struct HostTagRecord {
  int32_t info_flags;
  int32_t level;
  /* Valid during the registration call only; the host copies what it keeps. */
  HostBitmap* icon;
  /* A new instance, or null. */
  void* (*allocate)(void);
  /* Destroys and frees an instance; null is ignored. */
  void (*release)(void* instance);
  /* In declaration order of the node interface. Bools are int32_t 0 or 1. */
  HOST_ENTRY(int32_t, init, HostNode* node);
  HOST_ENTRY(void, free, HostNode* node);
  HOST_ENTRY(int32_t, read, HostNode* node, HostStream* stream, int32_t level);
  HOST_ENTRY(int32_t, write, HostNode* node, HostStream* stream);
  HOST_ENTRY(int32_t, copy_to, void* destination, HostNode* source_node, HostNode* destination_node,
             int32_t flags);
  HOST_ENTRY(int32_t, message, HostNode* node, int32_t type, void* data);
  HOST_ENTRY(int32_t, get_parameter, HostNode* node, const HostParamId* id, HostValue* value, int32_t* flags);
  HOST_ENTRY(int32_t, set_parameter, HostNode* node, const HostParamId* id, const HostValue* value,
             int32_t* flags);
  HOST_ENTRY(int32_t, get_enabling, HostNode* node, const HostParamId* id, int32_t flags);
  HOST_ENTRY(int32_t, is_instance_of, HostNode* node, int32_t type);
  HOST_ENTRY(int32_t, get_description, HostNode* node, HostDescription* description, int32_t* flags);
  HOST_ENTRY(int32_t, is_document_related, HostNode* node);
  HOST_ENTRY(int32_t, can_insert_into, HostNode* node, HostNode* parent);
  HOST_ENTRY(void, parameter_changed, HostNode* node, const HostParamId* id);
  HOST_ENTRY(int32_t, draw, HostNode* tag, HostNode* object, void* view);
  HOST_ENTRY(int32_t, icon_override, HostNode* node, HostBitmap** icon);
  HOST_ENTRY(void, attached, HostNode* tag, HostNode* object);
  HOST_ENTRY(int32_t, execute, HostNode* tag, HostNode* document, HostNode* object);
  HOST_ENTRY(int32_t, add_to_execution, HostNode* tag, void* priority_list);
  HOST_ENTRY(void, detached, HostNode* tag, HostNode* object);
  /* Zero; room for later entries. */
  unsigned char reserved[HOST_TAG_RECORD_SIZE - 32 -
                         HOST_TAG_RECORD_ENTRY_COUNT * sizeof(void*) *
#if defined(HOST_FLAVOUR_MACOS)
                             2
#else
                             1
#endif
  ];
} HostTagRecord;

#undef HOST_ENTRY

/* The one export of a plug-in library. p1..p3 by action:
 *   load: p1 the HostTables block, p3 the library's own path (const HostFilename*);
 *   plug-in message: p1 the message id (as an integer), p2 its data. */
typedef int32_t (*HostEntryPoint)(int32_t action, void* p1, void* p2, void* p3);

#ifdef __cplusplus
}

static_assert(sizeof(HostTime) == 16 && offsetof(HostTime, denominator) == 8, "HostTime layout");
static_assert(sizeof(HostNodeRef) == 16, "HostNodeRef layout");
static_assert(offsetof(HostTables, memory) == 8, "version word first, then the tables");
static_assert(sizeof(HostTagRecord) == HOST_TAG_RECORD_SIZE, "registration record size of the flavour");
static_assert(offsetof(HostTagRecord, init) == 32, "entries follow the header");
#endif

#endif
