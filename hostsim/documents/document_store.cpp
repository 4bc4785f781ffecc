#include "hostsim/documents/document_store.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <map>
#include <new>
#include <optional>
#include <span>
#include <system_error>

#include "hostsim/abi/host_state.h"
#include "hostsim/abi/tag_calls.h"
#include "hostsim/documents/document_file.h"
#include "hostsim/documents/file_replacement.h"

namespace hostsim {

namespace {

// ---- scene to record -----------------------------------------------------------

using ObjectIndexes = std::map<const HostNode*, int32_t>;

ContainerRecord ContainerToRecord(const HostContainer& container, const ObjectIndexes& indexes) {
  ContainerRecord record;
  for (const auto& [id, element] : container.elements) {
    ContainerElementRecord out{id, 0};
    if (const auto* sub = std::get_if<std::unique_ptr<HostContainer>>(&element)) {
      out.value = ContainerToRecord(**sub, indexes);
    } else if (const auto* list = std::get_if<std::unique_ptr<HostIncludeList>>(&element)) {
      IncludeListRecord entries;
      for (const HostNodeRef& ref : (*list)->entries) {
        const auto found = indexes.find(ResolveReference(ref));
        entries.objects.push_back(found == indexes.end() ? -1 : found->second);
      }
      out.value = std::move(entries);
    } else if (const auto* value = std::get_if<int32_t>(&element)) {
      out.value = *value;
    } else if (const auto* real = std::get_if<double>(&element)) {
      out.value = *real;
    } else if (const auto* text = std::get_if<std::string>(&element)) {
      out.value = *text;
    }
    record.elements.push_back(std::move(out));
  }
  return record;
}

TrackRecord TrackToRecord(const HostNode& track) {
  TrackRecord record;
  record.parameter = track.track_id.levels;
  for (const std::unique_ptr<HostKey>& key : track.curve->keys) {
    record.keys.push_back({key->time, key->has_value, key->value});
  }
  return record;
}

bool DocumentToRecord(HostState& state, HostNode& document, DocumentRecord* record, std::string* error) {
  ObjectIndexes indexes;
  for (const std::unique_ptr<HostNode>& object : document.objects) {
    indexes.emplace(object.get(), static_cast<int32_t>(indexes.size()));
  }
  record->name = document.name;
  record->time = document.time;
  record->frame_rate = document.frame_rate;
  record->container = ContainerToRecord(document.data, indexes);
  for (const std::unique_ptr<HostNode>& object : document.objects) {
    ObjectRecord& out = record->objects.emplace_back();
    out.name = object->name;
    out.container = ContainerToRecord(object->data, indexes);
    for (const std::unique_ptr<HostNode>& track : object->tracks) out.tracks.push_back(TrackToRecord(*track));
    for (const std::unique_ptr<HostNode>& tag : object->tags) {
      TagRecord& tag_out = out.tags.emplace_back();
      tag_out.plugin_id = tag->plugin_id;
      tag_out.name = tag->name;
      tag_out.container = ContainerToRecord(tag->data, indexes);
      if (WriteTag(state, tag.get(), &tag_out.private_data) == 0) {
        *error =
            "tag \"" + tag->name + "\" of object \"" + object->name + "\": its write entry answered false";
        return false;
      }
    }
  }
  return true;
}

// ---- record to scene -----------------------------------------------------------

void ContainerFromRecord(const ContainerRecord& record, HostContainer& container,
                         const std::vector<HostNode*>& objects) {
  container.elements.clear();
  for (const ContainerElementRecord& element : record.elements) {
    if (const auto* sub = std::get_if<ContainerRecord>(&element.value)) {
      ContainerFromRecord(*sub, container.EnsureSubContainer(element.id), objects);
    } else if (const auto* list = std::get_if<IncludeListRecord>(&element.value)) {
      HostIncludeList& entries = container.EnsureIncludeList(element.id);
      for (const int32_t index : list->objects) {
        entries.entries.push_back(index < 0 ? HostNodeRef{nullptr, 0}
                                            : ReferenceTo(objects[static_cast<size_t>(index)]));
      }
    } else if (const auto* value = std::get_if<int32_t>(&element.value)) {
      container.SetInt(element.id, *value);
    } else if (const auto* real = std::get_if<double>(&element.value)) {
      container.SetReal(element.id, *real);
    } else if (const auto* text = std::get_if<std::string>(&element.value)) {
      container.SetString(element.id, *text);
    }
  }
}

// The keys come in time order (the file's reader checks it), so each is
// added at the end.
void TrackFromRecord(HostState& state, const TrackRecord& record, HostNode& object) {
  HostParamId id;
  id.levels = record.parameter;
  HostNode* track = state.scene.AllocateTrack(object, id);
  state.scene.InsertTrack(object, track);
  track->curve->keys.reserve(record.keys.size());
  for (const KeyRecord& key : record.keys) {
    HostKey& added = AddKey(*track->curve, key.time);
    added.has_value = key.has_value;
    added.value = key.value;
  }
}

// Why a load failed: damage at a byte of the file, or memory that the host
// could not give the plug-in while a tag was made or read its data.
struct LoadFailure {
  DocumentFileError damage;
  std::string without_memory;  // what could not be loaded for want of memory
};

// False with the failure when the tag cannot be made or refuses its data.
bool TagFromRecord(HostState& state, const TagRecord& record, HostNode& object,
                   const std::vector<HostNode*>& objects, LoadFailure* failure) {
  const std::string tag = "tag \"" + record.name + "\" of object \"" + object.name + "\"";
  const uint64_t allocation_failures = state.allocator.FailureCount();
  // The plug-in answers a request it got no memory for as if its data were
  // wrong; the host knows better than to call the file damaged then.
  const auto went_without_memory = [&] {
    if (state.allocator.FailureCount() == allocation_failures) return false;
    failure->without_memory = tag;
    return true;
  };
  HostNode* created = CreateTag(state, &object, record.plugin_id, record.name);
  if (created == nullptr) {
    if (!went_without_memory())
      failure->damage = {record.position, tag + ": the host could not create its instance"};
    return false;
  }
  ContainerFromRecord(record.container, created->data, objects);
  int64_t stopped_at = 0;
  const int64_t size = static_cast<int64_t>(record.private_data.size());
  const bool read = ReadTag(state, created, record.private_data, 0, &stopped_at) != 0;
  if (read && stopped_at == size) return true;
  if (went_without_memory()) return false;
  // A read that leaves data unread took something else for its own.
  failure->damage = {record.private_data_position + static_cast<size_t>(stopped_at),
                     tag + ": " +
                         (read ? "its read entry left private data unread (read "
                               : "its read entry refused its private data (stopped at byte ") +
                         IntegerText(stopped_at) + " of " + IntegerText(size) + ")"};
  return false;
}

// What a load learns of a file before it makes anything: that every byte of
// it is sound and every tag's plug-in registered, and the names of its objects.
struct FileSurvey {
  std::string document_name;
  std::vector<std::string> object_names;
};

// The file is read object by object and only the names are kept, so that
// the records of the whole file are never held at once.
bool SurveyFile(HostState& state, std::span<const uint8_t> bytes, FileSurvey* survey,
                DocumentFileError* damage) {
  DocumentFileReader in(bytes);
  DocumentRecord head;
  size_t objects = 0;
  bool sound = in.ReadHead(&head, &objects);
  survey->document_name = std::move(head.name);
  for (size_t index = 0; sound && index < objects; ++index) {
    ObjectRecord object;
    sound = in.ReadObject(&object);
    for (size_t tag = 0; sound && tag < object.tags.size(); ++tag) {
      const TagRecord& record = object.tags[tag];
      if (state.plugins.Find(record.plugin_id) == nullptr) {
        *damage = {record.position, "tag \"" + record.name + "\" of object \"" + object.name +
                                        "\": no plug-in is registered as " + IntegerText(record.plugin_id)};
        return false;
      }
    }
    survey->object_names.push_back(std::move(object.name));
  }
  if (!sound || !in.ReadEnd()) {
    *damage = in.error();
    return false;
  }
  return true;
}

// Fills document, a new one, from the surveyed file, one object's record at
// a time: the survey found the file sound, so the second reading of the
// same bytes finds it so too.
bool DocumentFromFile(HostState& state, std::span<const uint8_t> bytes, FileSurvey& survey,
                      HostNode& document, LoadFailure* failure) {
  DocumentFileReader in(bytes);
  DocumentRecord head;
  size_t count = 0;
  if (!in.ReadHead(&head, &count)) {
    failure->damage = in.error();
    return false;
  }
  document.time = head.time;
  document.frame_rate = head.frame_rate;
  // Every object exists before any container is filled, so that include
  // lists can name objects further down. An object's container is the
  // file's: the defaults a new object has go at once, or every object would
  // hold them until its own container is read.
  std::vector<HostNode*> objects;
  objects.reserve(count);
  document.objects.reserve(count);
  for (const std::string& name : survey.object_names) {
    if (state.Fails(FaultPoint::kHostMemory)) throw std::bad_alloc();
    objects.push_back(state.scene.CreateObject(document, name));
    objects.back()->data.elements.clear();
  }
  survey.object_names = {};
  ContainerFromRecord(head.container, document.data, objects);
  for (HostNode* object : objects) {
    ObjectRecord record;
    if (!in.ReadObject(&record)) {
      failure->damage = in.error();
      return false;
    }
    ContainerFromRecord(record.container, object->data, objects);
    // Each track's keys go as soon as the track holds them.
    for (TrackRecord& track : record.tracks) {
      TrackFromRecord(state, track, *object);
      track = {};
    }
    for (const TagRecord& tag : record.tags) {
      if (!TagFromRecord(state, tag, *object, objects, failure)) return false;
    }
  }
  return true;
}

bool Fail(HostState& state, const std::string& text, std::string* error) {
  state.Message(text);
  if (error != nullptr) *error = text;
  return false;
}

// Removes what saves of path that did not finish (a process killed in the
// middle of one) left beside the file, and says so in one host message.
void RemoveUnfinishedSaves(HostState& state, const std::filesystem::path& path) {
  const TemporaryCleanup cleanup = RemoveDeadTemporaries(path);
  const std::string of_path = path.string() + " that did not finish";
  std::string text;
  if (cleanup.removed == 1) {
    text = "removed 1 temporary of an earlier save of " + of_path;
  } else if (cleanup.removed > 1) {
    text = "removed " + std::to_string(cleanup.removed) + " temporaries of earlier saves of " + of_path;
  }
  if (cleanup.not_removed > 0) {
    const std::string count = std::to_string(cleanup.not_removed);
    if (text.empty()) {
      text = "cannot remove " + count +
             (cleanup.not_removed == 1 ? " temporary of an earlier save of "
                                       : " temporaries of earlier saves of ") +
             of_path;
    } else {
      text += "; " + count + " more cannot be removed";
    }
    text += " (" + cleanup.reason + ")";
  }
  if (!text.empty()) state.Message(text);
}

}  // namespace

bool SaveDocumentFile(HostState& state, HostNode& document, const std::filesystem::path& path,
                      std::string* error) {
  RemoveUnfinishedSaves(state, path);
  DocumentRecord record;
  std::string reason;
  if (!DocumentToRecord(state, document, &record, &reason)) {
    return Fail(state, path.string() + ": not saved: " + reason, error);
  }
  std::error_code ignored;
  const bool replacing = std::filesystem::exists(path, ignored);
  // Each chunk, the flush and the rename pass the fault point, as a disk
  // that fills or goes away would fail them.
  const FileReplacement replacement = ReplaceFileWhole(
      path, EncodeDocumentFile(record), [&state] { return state.Fails(FaultPoint::kFileWrite); },
      kDocumentRules);
  switch (replacement.outcome) {
    case FileReplacementOutcome::kReplaced:
      return true;
    case FileReplacementOutcome::kNotWritten:
      if (replacement.refused)
        return Fail(state, path.string() + ": not saved: " + replacement.reason + "; nothing was written",
                    error);
      return Fail(
          state,
          path.string() + ": not saved: " + replacement.reason + (replacing ? "; the old file is kept" : ""),
          error);
    case FileReplacementOutcome::kReplacedNotFlushed:
      return Fail(state,
                  path.string() + ": saved, but " + replacement.reason +
                      ": a power loss may still bring back what was there before",
                  error);
  }
  return false;
}

namespace {

// The system's word for error number, or a plain one when it left none.
std::string SystemReason(int number) {
  return number != 0 ? std::generic_category().message(number) : "the system gave no reason";
}

// The file of path, whole, when it is a regular file of at most
// kLargestDocumentFile bytes; nothing, with the reason, otherwise. A folder,
// a device or a pipe is refused before anything is read from it.
std::optional<std::vector<uint8_t>> ReadDocumentBytes(const std::filesystem::path& path,
                                                      std::string* reason) {
  std::error_code failure;
  const std::filesystem::file_status status = std::filesystem::status(path, failure);
  if (failure || !std::filesystem::exists(status)) {
    *reason =
        "cannot be opened: " +
        (failure ? failure.message() : std::make_error_code(std::errc::no_such_file_or_directory).message());
    return std::nullopt;
  }
  if (!std::filesystem::is_regular_file(status)) {
    *reason = "is not a document file but a folder, a device or another special file: nothing was read";
    return std::nullopt;
  }
  // Measured on the open file, not by its name again: a save that puts a
  // new file in its place meanwhile leaves this one whole.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *reason = "cannot be opened: " + SystemReason(errno);
    return std::nullopt;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff end = in.tellg();
  in.seekg(0);
  if (!in || end < 0) {
    *reason = "cannot be read: " + SystemReason(errno);
    return std::nullopt;
  }
  const auto size = static_cast<std::uintmax_t>(end);
  if (size > kLargestDocumentFile) {
    *reason = "is " + IntegerText(static_cast<int64_t>(size)) + " bytes, above the " +
              IntegerText(static_cast<int64_t>(kLargestDocumentFile)) +
              " a document file may have: nothing was read";
    return std::nullopt;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  errno = 0;
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!in || in.gcount() != static_cast<std::streamsize>(bytes.size()) ||
      in.peek() != std::ifstream::traits_type::eof()) {
    *reason = "cannot be read (it changed or failed while it was read)" +
              (errno != 0 ? ": " + SystemReason(errno) : std::string());
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

HostNode* LoadDocumentFile(HostState& state, const std::filesystem::path& path, const std::string& name,
                           std::string* error) {
  HostNode* document = nullptr;
  try {
    RemoveUnfinishedSaves(state, path);
    std::string reason;
    const std::optional<std::vector<uint8_t>> bytes = ReadDocumentBytes(path, &reason);
    if (!bytes) {
      Fail(state, path.string() + ": " + reason, error);
      return nullptr;
    }
    FileSurvey survey;
    LoadFailure failure;
    if (SurveyFile(state, *bytes, &survey, &failure.damage)) {
      document = state.scene.CreateDocument(name.empty() ? survey.document_name : name);
      if (DocumentFromFile(state, *bytes, survey, *document, &failure)) return document;
      DeleteNode(state, document);
    }
    Fail(state,
         path.string() + (failure.without_memory.empty()
                              ? ": byte " + IntegerText(static_cast<int64_t>(failure.damage.position)) +
                                    ": " + failure.damage.what
                              : ": not enough memory to load " + failure.without_memory),
         error);
    return nullptr;
  } catch (const std::bad_alloc&) {
    // The file may be sound: it is not called damaged.
    if (document != nullptr) DeleteNode(state, document);
    Fail(state, path.string() + ": not enough memory to load the document", error);
    return nullptr;
  }
}

}  // namespace hostsim
