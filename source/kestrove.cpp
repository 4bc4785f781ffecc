#include "source/kestrove.h"

#include "host/animation.h"
#include "host/description.h"
#include "host/include_list.h"
#include "host/node.h"
#include "host/stream.h"
#include "source/follower_list.h"
#include "source/frame_pattern.h"
#include "source/parameter_defaults.h"
#include "source/time_value.h"

namespace {

// Counting from 0 in the ascending list: a tag that starts shown is hidden
// from its first listed frame on, shown from the second, and so on.
bool HiddenFromPosition(int64_t position, int32_t start_hidden) {
  int64_t switches = start_hidden == 0 ? position + 1 : position;
  return switches % 2 != 0;
}

int32_t ModeFromPosition(int64_t position, int32_t start_hidden) {
  return HiddenFromPosition(position, start_hidden) ? HOST_SHOW_OFF : HOST_SHOW_ON;
}

int32_t StartMode(int32_t start_hidden) {
  return start_hidden != 0 ? HOST_SHOW_OFF : HOST_SHOW_ON;
}

int32_t ReadMode(HostNode* object, const HostParamId* id, const host::Value& scratch) {
  host::GetParameter(object, id, scratch.Handle());
  return scratch.GetInt32();
}

bool IsFrameNumber(int64_t value) {
  return value >= INT32_MIN && value <= INT32_MAX;
}

}  // namespace

host::NodeData* Kestrove::Alloc() {
  void* memory = host::AllocClear(sizeof(Kestrove), __FILE__, __LINE__);
  if (!memory) return nullptr;
  return new (memory, host::InPlace{}) Kestrove;
}

Kestrove::~Kestrove() {
  rememberedObjects.Release();
  frames.Release();
}

bool Kestrove::Init(HostNode* node) {
  host::Container data = host::DataContainer(node);
  data.SetInt32(KESTROVE_FRAME, 0);
  data.SetInt32(KESTROVE_START_HIDDEN, 0);
  for (const ParameterDefault& parameter : kLaterParameterDefaults)
    data.SetInt32(parameter.id, parameter.value);
  cachedStartHidden = 0;
  return true;
}

// ---- host parameters ----------------------------------------------------------

void Kestrove::WriteModes(HostNode* object, int32_t editor, int32_t render) {
  if (!object) return;
  WriteParameter(object, handles.editor.Handle(), editor);
  WriteParameter(object, handles.render.Handle(), render);
}

void Kestrove::WriteParameter(HostNode* object, const HostParamId* id, int32_t mode) {
  if (HostValue* kept = handles.Mode(mode)) {
    host::SetParameter(object, id, kept);
    return;
  }
  host::Value value = host::Value::Int32(mode);
  host::SetParameter(object, id, value.Handle());
}

// ---- the frame list ---------------------------------------------------------

bool Kestrove::FindFrame(int32_t frame, int32_t* index) {
  int64_t position = frames.Find(frame);
  *index = static_cast<int32_t>(position);
  return position >= 0;
}

bool Kestrove::AddFrame(int64_t frame) {
  if (!frames.Add(frame)) return false;
  MarkFramesChanged();
  return true;
}

void Kestrove::RemoveFrameAt(int64_t index) {
  if (frames.RemoveAt(index)) MarkFramesChanged();
}

void Kestrove::ClearFrames() {
  if (frames.Clear()) MarkFramesChanged();
}

void Kestrove::MarkFramesChanged() {
  lastFrameUnlisted = 0;
}

// ---- evaluation ---------------------------------------------------------------

int32_t Kestrove::Execute(HostNode* tag, HostNode* document, HostNode* object) {
  host::Container data = host::DataContainer(tag);
  if (ApplyStartState(data, object)) {
    host::SetDirty(tag, HOST_DIRTY_DESCRIPTION);
    // The start state just written is right only before the first listed
    // frame: the frame rule must run again wherever the document stands.
    lastFrameUnlisted = 0;
  }
  TimeValue time = ReadDocumentTime(document, handles.documentTime.Handle(), handles.read.Handle());
  int32_t rate = ReadFrameRate(document, handles.frameRate.Handle(), handles.read.Handle());
  ApplyFrameRule(object, FrameOfTime(time, rate));
  FollowIncludeList(data, document, object);
  return 0;
}

// Takes over a changed start-hidden switch at once, whatever the frame.
bool Kestrove::ApplyStartState(host::Container data, HostNode* object) {
  int32_t start_hidden = data.GetInt32(KESTROVE_START_HIDDEN, 0) != 0 ? 1 : 0;
  if (start_hidden == cachedStartHidden) return false;
  WriteMode(object, StartMode(start_hidden));
  cachedStartHidden = start_hidden;
  return true;
}

// The object takes the mode of the last listed frame at or below the current
// one, or the start state before the first: every frame gets its own mode,
// whatever was evaluated before it.
void Kestrove::ApplyFrameRule(HostNode* object, int32_t frame) {
  if (frame == lastFrame && lastFrameUnlisted) return;
  bool listed = false;
  if (frames.Count() > 0) {
    int64_t deciding = frames.LastAtOrBelow(frame);
    listed = deciding >= 0 && frames.Ascending().frames[deciding] == frame;
    WriteMode(object,
              deciding < 0 ? StartMode(cachedStartHidden) : ModeFromPosition(deciding, cachedStartHidden));
  }
  lastFrame = frame;
  lastFrameUnlisted = listed ? 0 : 1;
}

// Objects that left the list go back to the host's default; every included
// object takes the tag object's modes as the object holds them now. Each
// entry is resolved once: that one answer serves the check for objects that
// left, the remembered list and the write.
void Kestrove::FollowIncludeList(host::Container data, HostNode* document, HostNode* object) {
  const HostIncludeList* handle = data.IncludeList(KESTROVE_OBJECTS);
  if (!handle) return;
  const host::IncludeList list(handle);
  int32_t count = list.Count();
  int64_t remembered = RememberEntries(list, document, count);
  if (!object) return;
  // Made only here, where modes are read: most tags have no include list.
  host::Value scratch = host::Value::Empty();
  bool modes_read = false;
  int32_t editor = 0;
  int32_t render = 0;
  for (int32_t i = 0; i < count; ++i) {
    HostNode* follower = i < remembered ? rememberedObjects.items[i].node : list.ObjectAt(document, i);
    if (!follower) continue;
    if (!modes_read) {
      editor = ReadMode(object, handles.editor.Handle(), scratch);
      render = ReadMode(object, handles.render.Handle(), scratch);
      modes_read = true;
    }
    WriteModes(follower, editor, render);
  }
}

// Resolves every entry of the list once into the remembered list, in place.
// A remembered object that is no longer at its position and no longer
// anywhere in the list goes back to the host's default first, whatever the
// counts. Answers how many entries are remembered: fewer than count only
// when the host had no memory for them.
int64_t Kestrove::RememberEntries(const host::IncludeList& list, HostNode* document, int32_t count) {
  const int64_t before = rememberedObjects.count;
  for (int64_t i = 0; i < before || i < count; ++i) {
    HostNodeRef now = {nullptr, 0};
    if (i < count) now = host::Reference(list.ObjectAt(document, static_cast<int32_t>(i)));
    if (i < before) {
      const HostNodeRef was = rememberedObjects.items[i];
      if (i >= count || was.node != now.node || was.serial != now.serial) ResetIfItLeft(list, document, was);
      if (i < count) rememberedObjects.items[i] = now;
    } else if (!rememberedObjects.Append(now, __FILE__, __LINE__)) {
      return rememberedObjects.count;
    }
  }
  rememberedObjects.count = count;
  return count;
}

void Kestrove::ResetIfItLeft(const host::IncludeList& list, HostNode* document, const HostNodeRef& was) {
  HostNode* remembered = host::Resolve(was);
  if (remembered && list.PositionOf(document, remembered) == -1) WriteMode(remembered, HOST_SHOW_DEFAULT);
}

// ---- attribute panel ----------------------------------------------------------

bool Kestrove::GetDescription(HostNode* node, HostDescription* description, int32_t* flags) {
  if (!host::LoadDescription(description, host::TypeId(node))) return false;
  const HostParamId* requested = host::SingleRequestedId(description);
  if (!requested || host::ParamId(KESTROVE_FRAME_LIST).IsPrefixOf(requested)) WriteFrameEntries(description);
  if (pendingSelectionReset == 1) {
    host::DataContainer(node).SetInt32(KESTROVE_FRAME_LIST, 0);
    pendingSelectionReset = 0;
  }
  if (flags) *flags |= HOST_DESCRIPTION_LOADED;
  return true;
}

// One drop-down entry per listed frame, keyed by its ascending position; six
// blanks for an empty list.
void Kestrove::WriteFrameEntries(HostDescription* description) {
  host::Container settings =
      host::ParameterSettings(description, host::ParamId(KESTROVE_FRAME_LIST, HOST_DATA_TYPE_INT32));
  host::Container entries = settings.SubContainer(HOST_CYCLE_ENTRIES_KEY);
  if (!entries) return;
  if (frames.Count() == 0) {
    entries.SetString(0, host::String("      "));
    return;
  }
  FrameList::View ascending = frames.Ascending();
  for (int64_t i = 0; i < ascending.count; ++i) {
    host::String label(HiddenFromPosition(i, cachedStartHidden) ? "Frame Off - " : "Frame On - ");
    label.Append(host::String::FromInt64(ascending.frames[i]));
    entries.SetString(static_cast<int32_t>(i), label);
  }
}

// ---- commands -------------------------------------------------------------------

bool Kestrove::Message(HostNode* node, int32_t type, void* data) {
  if (type != HOST_MESSAGE_BUTTON_COMMAND || !data) return true;
  int32_t button;
  if (!host::ParamId::FirstLevelId(static_cast<const HostButtonMessage*>(data)->id, &button)) {
    // A press nobody can tell apart would otherwise do nothing unseen.
    host::PrintLine(host::String("Kestrove could not tell which button was pressed"));
    return true;
  }
  if (button == KESTROVE_CONVERT) {
    ConvertToKeyframes(host::DocumentOf(node), node);
  } else if (button == KESTROVE_ADD_FRAME) {
    AddOrRefuse(node, host::DataContainer(node).GetInt32(KESTROVE_FRAME, 0));
  } else if (button == KESTROVE_ADD_CURRENT) {
    HostNode* document = host::DocumentOf(node);
    TimeValue time = ReadDocumentTime(document);
    int32_t rate = ReadFrameRate(document);
    AddOrRefuse(node, FrameOfTime(time, rate));
  } else if (button == KESTROVE_REMOVE_FRAME) {
    RemoveSelectedFrame(node);
  } else if (button == KESTROVE_ADD_PATTERN) {
    AddPatternFrames(node);
  } else if (button == KESTROVE_SHIFT_FRAMES) {
    ShiftFrames(node);
  } else if (button == KESTROVE_REMOVE_ALL) {
    RemoveAllFrames(node);
  }
  return true;
}

namespace {

void PrintNumberLine(const char* before, int64_t number, const char* after) {
  host::String line(before);
  line.Append(host::String::FromInt64(number));
  line.Append(host::String(after));
  host::PrintLine(line);
}

}  // namespace

void Kestrove::AddOrRefuse(HostNode* tag, int32_t frame) {
  int32_t index;
  if (FindFrame(frame, &index)) {
    host::String line("Given frame already defined ");
    line.Append(host::String::FromInt64(frame));
    host::PrintLine(line);
  } else if (!AddFrame(frame)) {
    PrintNumberLine("Not enough memory to add frame ", frame, "; nothing was added");
  }
  host::SetDirty(tag, HOST_DIRTY_DESCRIPTION);
}

// The selection is a position in the ascending list; one outside it removes
// nothing, and the selection goes back to the first entry either way.
void Kestrove::RemoveSelectedFrame(HostNode* tag) {
  if (frames.Count() == 0) return;
  int32_t selected = host::DataContainer(tag).GetInt32(KESTROVE_FRAME_LIST, 0);
  RemoveFrameAt(selected);
  host::SetDirty(tag, HOST_DIRTY_DESCRIPTION);
  pendingSelectionReset = 1;
}

namespace {

// A bigger pattern is far more likely a typing mistake than a wish.
constexpr int64_t kMostPatternFrames = 100000;

}  // namespace

// All or nothing: a pattern that cannot be added whole adds no frame.
void Kestrove::AddPatternFrames(HostNode* tag) {
  host::Container data = host::DataContainer(tag);
  const FramePattern pattern = {data.GetInt32(KESTROVE_PATTERN_FROM, kPatternFromDefault),
                                data.GetInt32(KESTROVE_PATTERN_TO, kPatternToDefault),
                                data.GetInt32(KESTROVE_PATTERN_STEP, kPatternStepDefault)};
  const int64_t unlisted = pattern.IsValid() ? frames.CountUnlisted(pattern) : 0;
  if (!pattern.IsValid()) {
    host::PrintLine(host::String("Pattern needs From <= To and Every >= 1"));
  } else if (unlisted > kMostPatternFrames) {
    PrintNumberLine("Pattern would add ", unlisted, " frames; at most 100000 can be added at once");
  } else if (!frames.AddUnlisted(pattern)) {
    PrintNumberLine("Not enough memory to add ", unlisted, " frames; nothing was added");
  } else {
    if (unlisted > 0) MarkFramesChanged();
    host::String line("Added ");
    line.Append(host::String::FromInt64(unlisted));
    line.Append(host::String(" frames"));
    const int64_t listed = pattern.Count() - unlisted;
    if (listed > 0) {
      line.Append(host::String(", "));
      line.Append(host::String::FromInt64(listed));
      line.Append(host::String(" already defined"));
    }
    host::PrintLine(line);
  }
  host::SetDirty(tag, HOST_DIRTY_DESCRIPTION);
}

// A shift that would take any frame out of the frame range moves none; the
// frame named is the one furthest in the shift's direction.
void Kestrove::ShiftFrames(HostNode* tag) {
  const int32_t offset = host::DataContainer(tag).GetInt32(KESTROVE_SHIFT_BY, kShiftByDefault);
  if (frames.Count() > 0 && offset != 0) {
    const int64_t furthest = offset < 0 ? frames.Lowest() : frames.Highest();
    if (!IsFrameNumber(furthest + offset)) {
      host::String line("Shift by ");
      line.Append(host::String::FromInt64(offset));
      line.Append(host::String(" would take frame "));
      line.Append(host::String::FromInt64(furthest));
      line.Append(host::String(" out of the frame range"));
      host::PrintLine(line);
    } else if (frames.ShiftBy(offset)) {
      MarkFramesChanged();
    }
  }
  host::SetDirty(tag, HOST_DIRTY_DESCRIPTION);
}

// As the remove button: the selection goes back to the first entry.
void Kestrove::RemoveAllFrames(HostNode* tag) {
  if (frames.Count() == 0) return;
  ClearFrames();
  host::SetDirty(tag, HOST_DIRTY_DESCRIPTION);
  pendingSelectionReset = 1;
}

// ---- bake -------------------------------------------------------------------------

bool Kestrove::ConvertToKeyframes(HostNode* document, HostNode* tag) {
  host::PrintLine(host::String("ConvertToKeyframes."));
  HostNode* object = host::TagObject(tag);
  if (!object) {
    host::PrintLine(host::String("Bake left both visibilities unchanged: the tag is on no object"));
    return true;
  }
  BakeObject(document, object);
  host::Container data = host::DataContainer(tag);
  if (data.GetInt32(KESTROVE_BAKE_FOLLOWERS, kBakeFollowersDefault) == 0) return true;
  // Every follower is known before the first one is baked, so that a list
  // the host cannot give whole leaves all of them as they were.
  FollowerList followers;
  const FollowerList::Reading reading = followers.Read(data, KESTROVE_OBJECTS, document, object);
  if (reading == FollowerList::Reading::kUnreadable) {
    host::PrintLine(
        host::String("Bake left the included objects unchanged: the host could not read the include list"));
    return true;
  }
  if (reading == FollowerList::Reading::kNoMemory) {
    host::PrintLine(host::String(
        "Bake left the included objects unchanged: the host gave no memory for the include list"));
    return true;
  }
  for (int64_t i = 0; i < followers.Count(); ++i) {
    if (HostNode* follower = followers.At(i)) BakeObject(document, follower);
  }
  return true;
}

void Kestrove::BakeObject(HostNode* document, HostNode* object) {
  BakeParameter(document, object, HOST_OBJECT_SHOW_IN_EDITOR);
  BakeParameter(document, object, HOST_OBJECT_SHOW_IN_RENDER);
}

namespace {

// A key at time holding mode; false when the host adds no key or refuses its
// value.
bool AddValuedKey(HostNode* track, HostCurve* curve, const TimeValue& time, int32_t mode) {
  HostKey* key = host::AddKey(curve, time);
  if (!key) return false;
  host::Value value = host::Value::Int32(mode);
  return host::SetKeyValue(key, host::TrackCurve(track), value);
}

void ReportUnchanged(int32_t parameter, const char* reason) {
  host::String line(parameter == HOST_OBJECT_SHOW_IN_EDITOR ? "Bake left the editor visibility unchanged: "
                                                            : "Bake left the render visibility unchanged: ");
  line.Append(host::String(reason));
  host::PrintLine(line);
}

}  // namespace

// The new track is built whole before the old one goes, so a host that
// refuses any step leaves the parameter's animation as it was. An empty list
// leaves the parameter without a track, like one never baked.
void Kestrove::BakeParameter(HostNode* document, HostNode* object, int32_t parameter) {
  // Without the id no old track can be found, and a new one would go in beside it.
  host::ParamId old_id(parameter);
  if (!old_id.Handle()) {
    ReportUnchanged(parameter, "the host could not name the parameter");
    return;
  }
  HostNode* old_track = host::FindTrack(object, old_id);
  if (frames.Count() == 0) {
    if (old_track) host::RemoveTrack(old_track);
    return;
  }
  const char* refusal = nullptr;
  HostNode* track = BuildTrack(document, object, parameter, &refusal);
  if (!track) {
    ReportUnchanged(parameter, refusal);
    return;
  }
  if (old_track) host::RemoveTrack(old_track);
  host::InsertTrack(object, track);
}

// The start key, then one key per listed frame in ascending order. Null, with
// what the host refused, when any step fails; nothing half-built is left.
HostNode* Kestrove::BuildTrack(HostNode* document, HostNode* object, int32_t parameter,
                               const char** refusal) {
  HostNode* track = host::AllocateTrack(object, host::ParamId(parameter, HOST_DATA_TYPE_INT32));
  if (!track) {
    *refusal = "the host made no track";
    return nullptr;
  }
  HostCurve* curve = host::TrackCurve(track);
  if (!curve) {
    *refusal = "the host gave the track no curve";
    host::RemoveTrack(track);
    return nullptr;
  }
  int32_t rate;
  if (!ReadFrameRate(document, handles.frameRate.Handle(), handles.read.Handle(), &rate)) {
    *refusal = "the host gave no frame rate";
    host::RemoveTrack(track);
    return nullptr;
  }
  FrameList::View ascending = frames.Ascending();
  // The start key holds the start state up to the first listed frame: at time
  // zero, or a frame before a first listed frame at or below zero. Nothing
  // comes before the lowest frame number, so there it has no start key.
  int32_t first = static_cast<int32_t>(ascending.frames[0]);
  bool complete = true;
  if (first > INT32_MIN) {
    TimeValue start = first > 0 ? TimeFromSeconds(0.0) : TimeOfFrame(first - 1, rate);
    complete = AddValuedKey(track, curve, start, StartMode(cachedStartHidden));
  }
  for (int64_t i = 0; i < ascending.count && complete; ++i) {
    int32_t frame = static_cast<int32_t>(ascending.frames[i]);
    complete = AddValuedKey(track, curve, TimeOfFrame(frame, rate), ModeFromPosition(i, cachedStartHidden));
  }
  if (!complete) {
    *refusal = "the host refused a key";
    host::RemoveTrack(track);
    return nullptr;
  }
  return track;
}

// ---- the list in documents and copies ------------------------------------------------

namespace {

// The layout of the tag's data: this version, the count, then the frames
// ascending. A later format raises the version, so that this one can tell
// data it cannot read from damage.
constexpr int32_t kFrameDataVersion = 1;

// Names the version it cannot read, so that the user knows a newer plug-in
// wrote the scene.
void ReportUnknownVersion(int32_t version) {
  host::String line("Kestrove cannot read frame data of version ");
  line.Append(host::String::FromInt64(version));
  line.Append(host::String("; it reads version "));
  line.Append(host::String::FromInt64(kFrameDataVersion));
  host::PrintLine(line);
}

// A scene saved before the later parameters lacks them: the host put its
// container in place of the one the init hook filled. A parameter that
// answers both fallbacks is not there.
void FillMissingParameters(host::Container data) {
  for (const ParameterDefault& parameter : kLaterParameterDefaults) {
    if (data.GetInt32(parameter.id, INT32_MIN) == INT32_MIN &&
        data.GetInt32(parameter.id, INT32_MAX) == INT32_MAX) {
      data.SetInt32(parameter.id, parameter.value);
    }
  }
}

}  // namespace

// A tag written by a version that wrote no data of its own has none at all.
bool Kestrove::Write(HostNode*, HostStream* stream) {
  FrameList::View ascending = frames.Ascending();
  if (ascending.count > INT32_MAX || !host::WriteInt32(stream, kFrameDataVersion) ||
      !host::WriteInt32(stream, static_cast<int32_t>(ascending.count))) {
    return false;
  }
  for (int64_t i = 0; i < ascending.count; ++i) {
    if (!host::WriteInt64(stream, ascending.frames[i])) return false;
  }
  return true;
}

// Data of another version, a list that is truncated, out of order, out of
// the frame range, longer or shorter than the data holds fails the read and
// leaves the list empty.
bool Kestrove::Read(HostNode* node, HostStream* stream, int32_t) {
  FillMissingParameters(host::DataContainer(node));
  ClearFrames();
  if (host::RemainingBytes(stream) == 0) return true;
  int32_t version;
  if (!host::ReadInt32(stream, &version)) return false;
  if (version != kFrameDataVersion) {
    ReportUnknownVersion(version);
    return false;
  }
  int32_t count;
  if (!host::ReadInt32(stream, &count) || count < 0) return false;
  if (static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(int64_t)) > host::RemainingBytes(stream)) {
    return false;
  }
  if (!frames.Reserve(count)) return false;
  for (int32_t i = 0; i < count; ++i) {
    int64_t frame;
    bool valid = host::ReadInt64(stream, &frame) && IsFrameNumber(frame) && frames.AddAbove(frame);
    if (!valid) {
      ClearFrames();
      return false;
    }
  }
  if (host::RemainingBytes(stream) != 0) {
    ClearFrames();
    return false;
  }
  MarkFramesChanged();
  return true;
}

// The copy gets the list; its start state is taken from its own parameter at
// its first evaluation.
bool Kestrove::CopyTo(host::NodeData* destination, HostNode*, HostNode*, int32_t) {
  auto* copy = static_cast<Kestrove*>(destination);
  copy->ClearFrames();
  if (!copy->frames.CopyFrom(frames)) return false;
  copy->MarkFramesChanged();
  return true;
}
