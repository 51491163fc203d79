#pragma once
// A reference to a file or folder, whether or not it exists. Names are UTF-8 (any bytes are kept).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace platform {

class FolderItem;
class TextOutputStream;
class TextInputStream;
class Movie;
class EditableMovie;
using FolderItemPtr = std::shared_ptr<FolderItem>;
using MoviePtr = std::shared_ptr<Movie>;
using EditableMoviePtr = std::shared_ptr<EditableMovie>;

class FolderItem {
public:
  explicit FolderItem(std::filesystem::path path);
  static FolderItemPtr FromPath(const std::filesystem::path& path);

  std::string Name() const;                 // the last component of the path
  bool SetName(const std::string& newName);  // rename in place; false on failure
  FolderItemPtr Parent() const;             // none for the root
  // The child of that name, whether or not it exists; none for a name that cannot be a child
  // ("", ".", "..", or one holding "/" or a NUL byte).
  FolderItemPtr Child(const std::string& name) const;
  bool Directory() const;
  bool Exists() const;
  int64_t Length() const;  // bytes; 0 for a folder or a missing file
  // Entries of a folder, 0 otherwise; read afresh at every call, listed only when changed.
  int Count() const;
  FolderItemPtr Item(int index) const;  // 1..Count, in name order; none outside
  std::string AbsolutePath() const;
  const std::filesystem::path& Path() const { return path_; }
  bool Delete();  // file or empty folder; false on failure

  std::shared_ptr<TextOutputStream> CreateTextFile();  // none on failure; truncates
  std::shared_ptr<TextInputStream> OpenAsTextFile();   // none on failure

  // Movies (defined with the movie reader and writer).
  MoviePtr OpenAsMovie();     // the framework's opener: none when the file is no movie
  MoviePtr OpenAsMovieMBS();  // the plugin's opener: the same reader
  EditableMoviePtr CreateMovie();        // a new empty movie written on release; none on failure
  EditableMoviePtr OpenEditableMovie();  // none when the file is no movie

private:
  std::filesystem::path path_;
};

// A write past the process's file size limit then fails with "File too large", as any other
// failed write, instead of ending the process with SIGXFSZ. Called by every writer.
void KeepRunningPastFileSizeLimit();

class TextOutputStream {
public:
  explicit TextOutputStream(const std::filesystem::path& path);
  ~TextOutputStream();
  bool IsOpen() const;
  void Write(const std::string& text);
  void WriteLine(const std::string& text);  // text then "\n"
  // True when everything written reached the file (false for a stream that never opened).
  bool Close();

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class TextInputStream {
public:
  explicit TextInputStream(const std::filesystem::path& path);
  ~TextInputStream();
  bool IsOpen() const;
  std::string ReadLine();  // without its line end ("\n", "\r\n" or "\r")
  std::string ReadAll();
  bool EndOfFile() const;
  void Close();

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
