/* The boundary: the host's function tables, handed to the plug-in at load.
 *
 * Plain C: structs of function pointers, opaque handles, fixed-width integers.
 * Every table begins with its own size in bytes: a host may add members at
 * the end, and the plug-in refuses a load whose tables are shorter than the
 * ones it was built with.
 *
 * Every function may be called only between a load and the end that
 * balances it, from inside a call of the host (on its thread, see ids.h).
 * Handles are opaque and owned by the host unless a comment says
 * otherwise. A null handle passed in gets the failure answer; a function
 * that answers null on failure never answers a dangling handle. Strings
 * passed in as const char* are UTF-8 and are only read during the call. */
#ifndef KESTROVE_HOST_ABI_TABLES_H
#define KESTROVE_HOST_ABI_TABLES_H

#include "host/abi/ids.h"

#ifdef __cplusplus
extern "C" {
#endif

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

/* A rational time in seconds: numerator / denominator, denominator above 0.
 * The host hands it out and takes it by address in exactly this layout. */
typedef struct HostTime {
  double numerator;
  double denominator;
} HostTime;

/* A weak reference to a node. The serial is unique for the life of the host
 * process, so a reference to a deleted node never resolves, even when a new
 * node is allocated at the same address. Plain data: the holder owns nothing
 * and may keep it across calls. */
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
  size_t size; /* of this table, in bytes */
  /* A zero-filled block owned by the caller until free_block, or null. file
   * and line name the request; file is a static string of the caller. */
  void* (*alloc_clear)(size_t size, const char* file, int32_t line);
  /* Resizes block (null: a new block). Bytes past the old size are zero. On
   * failure answers null and the old block stays valid and owned by the caller. */
  void* (*resize)(void* block, size_t size, const char* file, int32_t line);
  /* Returns a block to the host; null is ignored. */
  void (*free_block)(void* block);
} HostMemoryTable;

typedef struct HostStringTable {
  size_t size; /* of this table, in bytes */
  /* A new string owned by the caller (destroy it), copied from utf8, or null. */
  HostString* (*create)(const char* utf8);
  /* The host's one text form for a number, owned by the caller, or null. */
  HostString* (*from_int64)(int64_t value);
  /* Appends a copy of tail to string; answers 1 on success, 0 with string
   * unchanged on failure. */
  int32_t (*append)(HostString* string, const HostString* tail);
  /* Null is ignored. */
  void (*destroy)(HostString* string);
} HostStringTable;

typedef struct HostFilenameTable {
  size_t size; /* of this table, in bytes */
  /* Every answer is a new name owned by the caller (destroy it), or null. */
  HostFilename* (*copy)(const HostFilename* name);
  /* The folder that holds name. */
  HostFilename* (*directory)(const HostFilename* name);
  /* folder/component; component is copied. */
  HostFilename* (*join)(const HostFilename* folder, const HostString* component);
  /* The relative name given as text, such as "res". */
  HostFilename* (*relative)(const HostString* text);
  /* The host's start-up folder. */
  HostFilename* (*startup_folder)(void);
  /* The last component without its suffix, owned by the caller, or null. */
  HostString* (*stem)(const HostFilename* name);
  /* 1 when both name the same path, 0 otherwise or for a null name. */
  int32_t (*equals)(const HostFilename* first, const HostFilename* second);
  /* Null is ignored. */
  void (*destroy)(HostFilename* name);
} HostFilenameTable;

typedef struct HostConsoleTable {
  size_t size; /* of this table, in bytes */
  /* One line on the host's console; the host copies it. Null prints nothing. */
  void (*print_line)(const HostString* line);
} HostConsoleTable;

typedef struct HostDiagnosticsTable {
  size_t size; /* of this table, in bytes */
  /* A critical entry for developers; the channel prints nothing. text and
   * file are copied. */
  void (*critical)(const char* text, const char* file, int32_t line);
} HostDiagnosticsTable;

/* A container belongs to its node (or to the container that holds it) and
 * lives as long as that owner; the plug-in never frees one. */
typedef struct HostContainerTable {
  size_t size; /* of this table, in bytes */
  /* The integer stored under id, or fallback when none is. */
  int32_t (*get_int32)(const HostContainer* container, int32_t id, int32_t fallback);
  void (*set_int32)(HostContainer* container, int32_t id, int32_t value);
  /* The sub-container stored under id, owned by container, or null. */
  HostContainer* (*get_container)(HostContainer* container, int32_t id);
  /* Stores a copy of value under id; the caller keeps value. */
  void (*set_string)(HostContainer* container, int32_t id, const HostString* value);
  /* The include list stored under id, owned by container and valid until the
   * container changes or the plug-in's call returns, or null (nothing there,
   * or data of another type). */
  const HostIncludeList* (*get_include_list)(HostContainer* container, int32_t id);
} HostContainerTable;

typedef struct HostNodeTable {
  size_t size; /* of this table, in bytes */
  /* The node's parameter container, owned by the node, or null. */
  HostContainer* (*data_container)(HostNode* node);
  /* The registered type id of the node (a plug-in id for plug-in nodes), 0 for null. */
  int32_t (*type_id)(const HostNode* node);
  /* The document that holds the node (a document answers itself), or null. */
  HostNode* (*document)(HostNode* node);
  /* The object that carries a tag, or null. */
  HostNode* (*tag_object)(HostNode* tag);
  /* Reads a parameter into value, which the caller owns; answers 1 on success,
   * 0 with value unchanged on failure. flags: 0. */
  int32_t (*get_parameter)(HostNode* node, const HostParamId* id, HostValue* value, int32_t flags);
  /* Writes a parameter; answers 1 on success. The host copies the value: the
   * caller keeps it and may write it again. flags: 0. */
  int32_t (*set_parameter)(HostNode* node, const HostParamId* id, const HostValue* value, int32_t flags);
  /* Marks the node changed; flags are HostDirtyFlag bits. */
  void (*set_dirty)(HostNode* node, int32_t flags);
  /* Fills a weak reference to node (null node: an empty reference). */
  void (*reference)(HostNode* node, HostNodeRef* ref);
  /* The node a reference names, or null once that node was deleted. */
  HostNode* (*resolve)(const HostNodeRef* ref);
} HostNodeTable;

typedef struct HostValueTable {
  size_t size; /* of this table, in bytes */
  /* Every answer is a new value owned by the caller (destroy it), or null. A
   * value lives until it is destroyed, across calls of the host's hooks. */
  HostValue* (*create)(void);
  HostValue* (*create_int32)(int32_t value);
  /* The integer held, 0 for a value of another type. */
  int32_t (*get_int32)(const HostValue* value);
  /* The time pair inside the value (0/1 for a value of another type), owned
   * by the value and valid until it changes or is destroyed. Never null. */
  const HostTime* (*get_time)(const HostValue* value);
  /* Null is ignored. */
  void (*destroy)(HostValue* value);
} HostValueTable;

typedef struct HostLibraryTable {
  size_t size; /* of this table, in bytes */
  /* The table of library library_id, owned by the host and valid until the
   * last end, or null when the host has none of at least table_size bytes. */
  const void* (*find)(int32_t library_id, int32_t table_size);
} HostLibraryTable;

typedef struct HostBitmapTable {
  size_t size; /* of this table, in bytes */
  /* A new empty bitmap owned by the caller (destroy it), or null. */
  HostBitmap* (*create)(void);
  /* Loads an image file into bitmap; answers 1 on success, 0 with the bitmap
   * empty on failure. */
  int32_t (*load)(HostBitmap* bitmap, const HostFilename* file);
  /* setting: a HostBitmapSetting. */
  void (*set_real)(HostBitmap* bitmap, int32_t setting, double value);
  /* Null is ignored. */
  void (*destroy)(HostBitmap* bitmap);
} HostBitmapTable;

typedef struct HostResourceTable {
  size_t size; /* of this table, in bytes */
  /* Loads the resource folder; a handle owned by the caller until freed, or null. */
  HostResource* (*load)(const HostFilename* folder);
  /* Frees a loaded resource; value is handed back as the host asks (0). */
  void (*free)(HostResource* resource, int32_t value);
} HostResourceTable;

typedef struct HostRegistryTable {
  size_t size; /* of this table, in bytes */
  /* Registers a plug-in of type (a HostPluginType) under id; version is the
   * interface version the plug-in was built for. The host copies what it
   * keeps of name and record (and the record's icon) during the call; record
   * points at record_size bytes (tag_record.h). Answers 1 on success, 0 on
   * failure (an id already taken, a record of the wrong size, ...). */
  int32_t (*register_plugin)(int32_t version, int32_t type, int32_t id, const HostString* name,
                             const void* record, int32_t record_size);
} HostRegistryTable;

/* Tracks are nodes: an inserted track belongs to its object. */
typedef struct HostAnimationTable {
  size_t size; /* of this table, in bytes */
  /* The track of object that animates parameter id, owned by object, or null. */
  HostNode* (*find_track)(HostNode* object, const HostParamId* id);
  /* Takes a track off its object, or gives back one allocated and not
   * inserted yet; the host frees it and the handle is dead after the call. */
  void (*remove_track)(HostNode* track);
  /* A new track for parameter id of object, owned by the caller until it is
   * inserted or removed, or null. */
  HostNode* (*allocate_track)(HostNode* object, const HostParamId* id);
  /* object takes ownership of track. */
  void (*insert_track)(HostNode* object, HostNode* track);
  /* The track's curve of the given kind (a HostCurveKind), owned by the
   * track, or null; create is a HostCurveCreation. */
  HostCurve* (*track_curve)(HostNode* track, int32_t create, int32_t kind);
  /* A new key at time on curve, owned by the curve, or null. flags: 0. */
  HostKey* (*add_key)(HostCurve* curve, const HostTime* time, int32_t flags);
  /* Copies value into key; answers 1 on success, 0 with the key unchanged. */
  int32_t (*set_key_value)(HostKey* key, HostCurve* curve, const HostValue* value);
} HostAnimationTable;

/* A stream is the host's, handed to the read or write hook for that call only. */
typedef struct HostStreamTable {
  size_t size; /* of this table, in bytes */
  /* Each answers 1 on success. A read fails at the end of the node's data,
   * on a value of another type, or once the stream is damaged; a failed read
   * leaves *value unchanged. */
  int32_t (*write_int32)(HostStream* stream, int32_t value);
  int32_t (*write_int64)(HostStream* stream, int64_t value);
  int32_t (*read_int32)(HostStream* stream, int32_t* value);
  int32_t (*read_int64)(HostStream* stream, int64_t* value);
  /* Bytes of the node's data still unread (0 when writing). */
  int64_t (*remaining)(HostStream* stream);
} HostStreamTable;

/* Parameter ids and descriptions (library HOST_LIBRARY_DESCRIPTIONS). */
typedef struct HostDescriptionLibrary {
  size_t size; /* of this table, in bytes */
  /* A one-level id, owned by the caller (destroy it), or null. It lives until
   * it is destroyed, across calls of the host's hooks; destroy it through the
   * same library before the plug-in's last end. */
  HostParamId* (*id_create)(int32_t id, int32_t data_type, int32_t creator);
  /* Null is ignored. */
  void (*id_destroy)(HostParamId* id);
  /* Fills level index (from 0) of id; answers 1 when id has that level, 0
   * with the outputs unchanged otherwise. A null output is skipped. */
  int32_t (*id_level)(const HostParamId* id, int32_t index, int32_t* level_id, int32_t* data_type,
                      int32_t* creator);
  /* 1 when prefix matches the first levels of id, level by level; a data type
   * or creator of 0 on either side matches any. */
  int32_t (*id_is_prefix)(const HostParamId* prefix, const HostParamId* id);
  /* Registers the description resource name of the loaded resource for
   * type_id; the host reads what it keeps during the call. 1 on success. */
  int32_t (*register_description)(int32_t type_id, const HostString* name, HostResource* resource);
  /* Loads the description registered for type_id into description, which
   * the host handed to the description hook; 1 on success. */
  int32_t (*load)(HostDescription* description, int32_t type_id);
  /* The single parameter the host is building, owned by the description, or
   * null for the whole one. */
  const HostParamId* (*single_requested)(HostDescription* description);
  /* The settings of a loaded parameter, owned by the description, or null. */
  HostContainer* (*parameter_settings)(HostDescription* description, const HostParamId* id);
} HostDescriptionLibrary;

/* Include lists (library HOST_LIBRARY_INCLUDE_LISTS). Objects are resolved in
 * the given document; an empty or deleted entry resolves to null. */
typedef struct HostIncludeListLibrary {
  size_t size; /* of this table, in bytes */
  /* The number of entries, 0 for null. */
  int32_t (*count)(const HostIncludeList* list);
  /* The object of entry index (from 0), owned by document, or null. */
  HostNode* (*object_at)(const HostIncludeList* list, HostNode* document, int32_t index);
  /* The position of object, or -1. */
  int32_t (*position_of)(const HostIncludeList* list, HostNode* document, const HostNode* object);
} HostIncludeListLibrary;

/* The block the host hands over at load; it and every table it names live
 * until the end that balances the load. Every table pointer is non-null. */
typedef struct HostTables {
  int32_t version; /* the host's interface version: the block's first word */
  int32_t size;    /* of this block, in bytes */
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

#ifdef __cplusplus
}
#endif

HOST_ABI_ASSERT(sizeof(HostTime) == 16 && offsetof(HostTime, denominator) == 8, "HostTime layout");
HOST_ABI_ASSERT(sizeof(HostNodeRef) == 16 && offsetof(HostNodeRef, serial) == 8, "HostNodeRef layout");
HOST_ABI_ASSERT(offsetof(HostTables, version) == 0 && offsetof(HostTables, size) == 4,
                "version word first, then the block's size");
HOST_ABI_ASSERT(offsetof(HostTables, memory) == 8 && sizeof(HostTables) == 8 + 14 * sizeof(void*),
                "then the fourteen tables");
HOST_ABI_ASSERT(offsetof(HostMemoryTable, alloc_clear) == sizeof(size_t), "a table begins with its size");
HOST_ABI_ASSERT(sizeof(HostNodeTable) == sizeof(size_t) + 9 * sizeof(void*), "nine node functions");
HOST_ABI_ASSERT(sizeof(HostDescriptionLibrary) == sizeof(size_t) + 8 * sizeof(void*),
                "eight description functions");

#endif
