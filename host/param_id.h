// Parameter ids, made by the host's description library. Without the library
// an id is null and every use of it fails on the host's side.
#ifndef KESTROVE_HOST_PARAM_ID_H
#define KESTROVE_HOST_PARAM_ID_H

#include "host/host_api.h"

namespace host {

class ParamId {
 public:
  // A one-level id.
  explicit ParamId(int32_t id, int32_t data_type = HOST_DATA_TYPE_ANY, int32_t creator = 0)
      : library_(DescriptionLibrary()),
        handle_(library_ ? library_->id_create(id, data_type, creator) : nullptr) {}
  // Destroyed through the library that made it.
  ~ParamId() {
    if (handle_) library_->id_destroy(handle_);
  }
  ParamId(const ParamId&) = delete;
  ParamId& operator=(const ParamId&) = delete;

  const HostParamId* Handle() const { return handle_; }

  // The id of the first level of id; false when the host cannot tell it.
  static bool FirstLevelId(const HostParamId* id, int32_t* level_id) {
    const HostDescriptionLibrary* library = DescriptionLibrary();
    int32_t data_type = 0, creator = 0;
    *level_id = 0;
    return library && id && library->id_level(id, 0, level_id, &data_type, &creator);
  }

  // Whether this id matches the first levels of id; a data type or creator of
  // 0 matches any.
  bool IsPrefixOf(const HostParamId* id) const {
    const HostDescriptionLibrary* library = DescriptionLibrary();
    return library && handle_ && id && library->id_is_prefix(handle_, id) != 0;
  }

 private:
  const HostDescriptionLibrary* library_;
  HostParamId* handle_;
};

}  // namespace host

#endif
