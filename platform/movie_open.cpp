// The two openers of a file as a movie; both are the one FFmpeg reader.
#include "platform/folderitem.h"
#include "platform/movie.h"

namespace platform {

MoviePtr FolderItem::OpenAsMovie() { return Movie::Open(Path()); }

MoviePtr FolderItem::OpenAsMovieMBS() { return Movie::Open(Path()); }

}  // namespace platform
