// Text files: UTF-8 bytes as they are, "\n" written, "\n", "\r\n" and "\r" read as line ends.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/core/folderitem.h"
#include "platform/core/open_files.h"
#include "platform/core/output_files.h"

namespace platform {

namespace {
// Written out in large pieces: a settings log is a few hundred short lines.
constexpr std::size_t kWriteBytes = 64 * 1024;
}  // namespace

struct TextOutputStream::Impl {
  FileDescriptor file;
  std::string pending;   // written, not yet handed to the system
  bool failed = false;   // a write the system refused; what follows is dropped
  bool written = false;  // what the last close found

  void WritePending() {
    if (!failed && !WriteWhole(file.Get(), pending.data(), pending.size())) failed = true;
    pending.clear();
  }
};

TextOutputStream::TextOutputStream(const std::filesystem::path& path) : impl_(std::make_unique<Impl>()) {
  KeepRunningPastFileSizeLimit();
  // Through the regular-file gate: a pipe, socket or device at the path does not open, and
  // nothing waits for a pipe's reader.
  impl_->file = CreateRegularFile(path);
}

TextOutputStream::~TextOutputStream() { Close(); }

bool TextOutputStream::IsOpen() const { return bool(impl_->file); }

void TextOutputStream::Write(const std::string& text) {
  if (!IsOpen() || impl_->failed) return;
  impl_->pending += text;
  if (impl_->pending.size() >= kWriteBytes) impl_->WritePending();
}

void TextOutputStream::WriteLine(const std::string& text) { Write(text + "\n"); }

// A close that fails may have lost what was written, as a failed write has.
bool TextOutputStream::Close() {
  if (!IsOpen()) return impl_->written;
  impl_->WritePending();
  const bool closed = impl_->file.Close();
  impl_->written = closed && !impl_->failed;
  return impl_->written;
}

// Text files the program reads are small (settings logs): read whole at open.
struct TextInputStream::Impl {
  bool open = false;
  std::string text;
  size_t position = 0;
};

TextInputStream::TextInputStream(const std::filesystem::path& path) : impl_(std::make_unique<Impl>()) {
  // Through the regular-file gate: a pipe, socket or device named as a text file does not open,
  // and nothing waits for a writer or reads on for ever.
  const auto file = KeptFile::OpenForOneReader(path);
  if (!file) return;
  struct stat status {};
  if (fstat(file->Descriptor(), &status) == 0 && status.st_size > 0)
    impl_->text.reserve(std::size_t(status.st_size));  // one buffer of the file's size, not a doubling chain
  char chunk[1 << 16];
  for (;;) {
    const ssize_t got = read(file->Descriptor(), chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return;
    if (got == 0) break;
    impl_->text.append(chunk, std::size_t(got));
  }
  impl_->open = true;
}

TextInputStream::~TextInputStream() = default;

bool TextInputStream::IsOpen() const { return impl_->open; }

std::string TextInputStream::ReadLine() {
  const std::string& text = impl_->text;
  size_t& position = impl_->position;
  if (position >= text.size()) return "";
  size_t end = text.find_first_of("\r\n", position);
  if (end == std::string::npos) end = text.size();
  std::string line = text.substr(position, end - position);
  position = end;
  if (position < text.size() && text[position] == '\r') {
    ++position;
    if (position < text.size() && text[position] == '\n') ++position;
  } else if (position < text.size()) {
    ++position;  // "\n"
  }
  return line;
}

std::string TextInputStream::ReadAll() {
  if (impl_->position >= impl_->text.size()) return "";
  std::string rest = impl_->text.substr(impl_->position);
  impl_->position = impl_->text.size();
  return rest;
}

bool TextInputStream::EndOfFile() const { return impl_->position >= impl_->text.size(); }

void TextInputStream::Close() {
  impl_->open = false;
  std::string().swap(impl_->text);  // the stream may outlive its close: give the text back now
  impl_->position = 0;
}

}  // namespace platform
