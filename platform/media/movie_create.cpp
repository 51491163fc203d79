#include "platform/core/folderitem.h"
#include "platform/core/output_files.h"
#include "platform/media/movie_segments.h"
#include "platform/media/movie_writer.h"
#include "platform/media/movie_writer_remux.h"

namespace platform {

EditableMoviePtr FolderItem::CreateMovie() {
  std::error_code failed;
  auto folder = path_.has_parent_path() ? path_.parent_path() : std::filesystem::path(".");
  if (!std::filesystem::is_directory(folder, failed)) return nullptr;
  writer::RemoveStaleTemporaries(folder);
  // Made at once, so that the next free name is looked for past this one; through the
  // regular-file gate, so that a pipe at the path fails at once instead of holding the render.
  if (!CreateRegularFile(path_)) return nullptr;
  return std::make_shared<EditableMovie>(path_);
}

EditableMoviePtr FolderItem::OpenEditableMovie() {
  auto tracks = writer::ProbeTracks(path_);
  if (!tracks) return nullptr;
  auto movie = std::make_shared<EditableMovie>(path_);
  movie->SetTimeScale(tracks->videoTimeScale);
  movie->AttachEdits(OpenSegmentTimeline(path_, tracks->videoTimeScale));
  return movie;
}

}  // namespace platform
