// The stand-in host: loads the plug-in library, hands it the host's tables,
// keeps the scene, and plays the host's part in every call. Tests and the CLI
// drive it through this class and read what happened from effects().
//
// One Host may live per process at a time: the C tables find it through a
// process-wide pointer.
#ifndef KESTROVE_HOSTSIM_HOST_H
#define KESTROVE_HOSTSIM_HOST_H

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/abi/entry_point.h"
#include "host/abi/tables.h"
#include "hostsim/abi/global_data_guard.h"
#include "hostsim/abi/host_options.h"
#include "hostsim/abi/object_timeline.h"
#include "hostsim/abi/plugin_registry.h"
#include "hostsim/documents/file_replacement.h"
#include "hostsim/documents/render.h"
#include "hostsim/oracle/allocator.h"
#include "hostsim/oracle/effects.h"
#include "hostsim/oracle/fault_points.h"
#include "hostsim/scene/panel.h"

namespace hostsim {

struct HostState;
class TableBlock;

struct KeyView {
  HostTime time{0, 1};
  int32_t value = 0;
  bool has_value = false;
};

struct TrackView {
  int32_t parameter_id = 0;
  bool has_curve = true;
  std::vector<KeyView> keys;  // in time order
};

// A value a tag's container holds: an include list's objects, or any other datum.
struct ContainerEntry {
  int32_t id = 0;
  bool is_include_list = false;
  Datum value;  // none for an include list
  // In list order; null for an entry that no longer resolves in the tag's document.
  std::vector<HostNode*> objects;
};

// Host objects the plug-in made through the tables and has not destroyed.
struct PluginObjectCounts {
  size_t strings = 0;
  size_t filenames = 0;
  size_t values = 0;
  size_t param_ids = 0;
  size_t bitmaps = 0;
  size_t resources = 0;
  size_t Total() const { return strings + filenames + values + param_ids + bitmaps + resources; }
};

class Host {
 public:
  explicit Host(HostOptions options = {});
  // Shuts down (see Shutdown) if that has not happened.
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  HostOptions& options();

  // ---- the plug-in library ----
  // Opens the library with the OS loader (a Mach-O dylib with the host's
  // own loader) and finds c4d_main. Its global data is then read-only
  // outside calls of c4d_main, unless the options say otherwise: a hook that
  // writes it stops the process with a message that names the library.
  bool OpenLibrary(const std::filesystem::path& path, std::string* error = nullptr);
  // How the open library was loaded, a line a step; empty when none is open.
  const std::vector<std::string>& LibraryLoadReport() const;
  // The pages of the library's global data that are read-only outside calls
  // of its entry point (HostOptions::protect_global_data); empty when none is open.
  const std::vector<DataPages>& ProtectedGlobalData() const;
  // Action 1 with the table block (version word from the options) and the
  // library's path as p3 (null when the options say so). A plug-in that
  // answers -3 is called no more: later loads, messages, starts and ends
  // answer -1 with a host message, and its later table calls are breaches.
  int32_t Load();
  // Action 6: p1 the message id, p2 data.
  int32_t PluginMessage(int32_t message_id, void* data = nullptr);
  int32_t Start();  // action 2
  int32_t End();    // action 3
  // Any action, arguments as given, with no lifecycle bookkeeping.
  int32_t CallEntry(int32_t action, void* p1 = nullptr, void* p2 = nullptr, void* p3 = nullptr);
  // Unloads the library. A breach while loads are not ended.
  void CloseLibrary();
  // As the real host quits: deletes every document (releasing tag instances),
  // ends every load not ended, unloads the library.
  void Shutdown();

  const RegisteredPlugin* FindPlugin(int32_t id) const;
  std::vector<const RegisteredPlugin*> Plugins() const;

  // ---- scene ----
  HostNode* CreateDocument(const std::string& name);
  HostNode* CreateObject(HostNode* document, const std::string& name);
  // Allocates an instance through the registered record and runs its init
  // entry; the tag is called name (empty: its plug-in's name). Null (with a
  // host message) when allocate gives null or init fails.
  HostNode* CreateTag(HostNode* object, int32_t plugin_id, const std::string& name = {});
  // Deletes a document, object, tag or track; tag instances are released first.
  void DeleteNode(HostNode* node);
  bool IsLive(const HostNode* node) const;
  std::vector<HostNode*> Documents() const;
  std::vector<HostNode*> Objects(const HostNode* document) const;
  std::vector<HostNode*> Tags(const HostNode* object) const;
  // The first object, or tag, of document called name, in document order;
  // null for none. Neither scans the document.
  HostNode* FindObject(const HostNode* document, const std::string& name) const;
  HostNode* FindTag(const HostNode* document, const std::string& name) const;
  // The instance the host hands to the record's entries for a tag, or null.
  void* TagInstance(const HostNode* tag) const;
  // A node's integer parameter as the host holds it (objects: 901/902 are 2 until written).
  std::optional<int32_t> IntParameter(const HostNode* node, int32_t id) const;
  std::vector<TrackView> Tracks(const HostNode* object) const;
  // Every value of the tag's container, in id order.
  std::vector<ContainerEntry> ContainerEntries(const HostNode* tag) const;

  // ---- a node's place and name ----
  const std::string& Name(const HostNode* node) const;
  // An object's tracks are named after it, and take its new name.
  void Rename(HostNode* node, const std::string& name);
  // The document a node is in (a document's is itself); null for a track not inserted.
  HostNode* DocumentOf(const HostNode* node) const;
  // The object a tag sits on; null for none.
  HostNode* ObjectOf(const HostNode* tag) const;
  int32_t FrameRate(const HostNode* document) const;
  // A reference that resolves to the node until it is deleted, and to null
  // after that, even when its address is reused.
  HostNodeRef Reference(HostNode* node) const;
  HostNode* Resolve(const HostNodeRef& reference) const;

  // ---- documents ----
  // Stored reduced, as the host keeps a time (frame 500 at 25 fps is 20/1).
  void SetTime(HostNode* document, HostTime time);
  void SetFrameRate(HostNode* document, int32_t rate);
  // Animates every object's tracks at the current time, then runs, object by
  // object, each tag's execute entry.
  void Evaluate(HostNode* document);
  // For each frame f from first to last: time f/rate, Evaluate, then each
  // object's 901 and 902, as runs of frames where neither changes. observer,
  // when given, is told of each frame.
  std::vector<ObjectTimeline> PlayFrames(HostNode* document, int32_t first, int32_t last,
                                         const FrameObserver* observer = nullptr);

  // ---- tags, as a user works them ----
  // Straight into the tag's container.
  void SetTagParameter(HostNode* tag, int32_t id, int32_t value);
  // An object's parameter as a user sets it in the panel, such as 901 or 902.
  void SetObjectParameter(HostNode* object, int32_t id, int32_t value);
  // Message 18 with a one-level id of the button; answers the message entry's answer.
  int32_t PressButton(HostNode* tag, int32_t button_id);
  int32_t SendMessage(HostNode* tag, int32_t type, void* data);
  // The include list is the tag's parameter parameter_id or, by default, the
  // first include-list parameter of the description its type registered
  // (none: a host message, and nothing changes).
  void SetIncludeList(HostNode* tag, const std::vector<HostNode*>& objects,
                      std::optional<int32_t> parameter_id = std::nullopt);
  void AppendToIncludeList(HostNode* tag, HostNode* object,
                           std::optional<int32_t> parameter_id = std::nullopt);
  void RemoveFromIncludeList(HostNode* tag, HostNode* object,
                             std::optional<int32_t> parameter_id = std::nullopt);
  // Takes the include list out of the container: the tag then has none.
  void DropIncludeList(HostNode* tag, std::optional<int32_t> parameter_id = std::nullopt);
  // Builds the description (whole, or for one parameter), runs the tag's
  // get_description entry and reads the panel back. A single parameter is
  // asked for by a one-level id with the given data type and creator.
  Panel BuildPanel(HostNode* tag, std::optional<int32_t> requested_id = std::nullopt,
                   int32_t requested_data_type = 0, int32_t requested_creator = 0);
  // The panel a look at the tag shows, built on the tag's copy in a throwaway
  // copy of its document (made as a render's is, evaluated once at the
  // document's time, as the host evaluates after a change, then deleted).
  // Of the tag's own hooks only copy_to, which reads it, is called: what its
  // description hook would write at a build (a selection reset pending after
  // a removal) is left for its next build on the tag itself. Not built, with
  // error, when the document cannot be copied.
  Panel BuildPanelOnCopy(HostNode* tag, std::optional<int32_t> requested_id = std::nullopt,
                         std::string* error = nullptr);
  // The write and read entries on a host stream. read_position, when given,
  // gets the byte of bytes at which the read entry stopped.
  int32_t WriteTag(HostNode* tag, std::vector<uint8_t>* bytes);
  int32_t ReadTag(HostNode* tag, const std::vector<uint8_t>& bytes, int32_t level = 0,
                  int64_t* read_position = nullptr);

  // ---- copies, document files, renders (node_copies.h, document_store.h, render.h) ----
  // A copy of object with its container, tracks and tags, named name, at the
  // end of its document; the copies of its tags are named tag_names in their
  // order (by default, as the tags they copy). Null (with error and a host
  // message) when a tag's copy is refused, and then nothing of the copy stays.
  HostNode* DuplicateObject(HostNode* object, const std::string& name, std::string* error = nullptr,
                            const std::vector<std::string>& tag_names = {});
  bool SaveDocument(HostNode* document, const std::filesystem::path& path, std::string* error = nullptr);
  // The loaded document, called name (empty: as the file says). Null (with
  // error "PATH: byte N: what", or "PATH: not enough memory to load ...")
  // when the load fails; nothing stays loaded.
  HostNode* LoadDocument(const std::filesystem::path& path, std::string* error = nullptr,
                         const std::string& name = {});
  // The frames first to last played on a copy of document, made and deleted
  // as a render's is: what the document would show, and it is left as it was.
  std::optional<std::vector<ObjectTimeline>> PlayFramesOnCopy(HostNode* document, int32_t first, int32_t last,
                                                              std::string* error = nullptr);
  // Each object's modes as runs, as a play keeps them, evaluated on a copy
  // of document (a render shows the render visibility, 902);
  // with chunk above 0 in slices of chunk frames, each on its own copy, the
  // last slice first (as a render farm's clients do). observer, when given,
  // is told of each frame as it is rendered.
  std::optional<std::vector<ObjectTimeline>> RenderFrames(HostNode* document, int32_t first, int32_t last,
                                                          std::string* error = nullptr, int32_t chunk = 0,
                                                          const FrameObserver* observer = nullptr);

  // ---- a plug-in's resources ----
  // The description resource called name in the folder resources (a
  // plug-in's res/), read as the host reads it.
  static DescriptionParseResult ReadDescription(const std::filesystem::path& resources,
                                                const std::string& name);

  // ---- files, replaced whole as the host writes documents (file_replacement.h) ----
  // By default every regular file is replaced, hard-linked or read-only too,
  // as the CLI's pictures always were; kDocumentRules refuses those as a
  // document save does.
  static bool CanReplaceFile(const std::filesystem::path& path, std::string* reason,
                             const ReplacementRules& rules = kEveryRegularFile);
  static FileReplacement ReplaceFile(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                                     const ReplacementRules& rules = kEveryRegularFile);

  // ---- observation ----
  const EffectLog& effects() const;
  EffectLog& effects();
  FaultPoints& faults();
  // Counts a call of point and records its failure as the host's own calls
  // do: for work done on the host's behalf, such as numbering a loaded
  // document's names.
  bool Fails(FaultPoint point);
  const TaggedAllocator& allocator() const;
  PluginObjectCounts LivePluginObjects() const;
  size_t LiveTagInstances() const;
  bool HasBreach() const;

 private:
  // True, with a host message, once the plug-in has refused its load.
  bool CalledNoMore(const char* action);
  std::optional<int32_t> IncludeListParameter(const HostNode* tag, std::optional<int32_t> parameter_id);
  HostIncludeList* EditableIncludeList(HostNode* tag, std::optional<int32_t> parameter_id, bool create);

  std::unique_ptr<HostState> state_;
  std::unique_ptr<TableBlock> tables_;
  bool shut_down_ = false;
};

}  // namespace hostsim

#endif
