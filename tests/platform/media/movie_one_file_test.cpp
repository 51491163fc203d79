// A movie is read from its one file: a playlist, manifest, concatenation script or session
// description named like a movie opens nothing it names, reaches no address and listens on no
// port; it is a file that does not open.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/media/movie.h"
#include "tests/support/special_files.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using platform::Movie;
using namespace std::chrono_literals;

// A TCP port on the loopback address that takes every connection, counts it and closes it at
// once, so that a client it answers gives up rather than waits.
class LoopbackListener {
public:
  LoopbackListener() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(fd_, 16) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackListener() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
  }
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;
  int Port() const { return port_; }
  int Connections() const { return connections_.load(); }

private:
  void Serve() {
    while (!stop_) {
      pollfd waiting{fd_, POLLIN, 0};
      if (poll(&waiting, 1, 10) <= 0) continue;
      int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      ++connections_;
      close(client);
    }
  }
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::thread thread_;
};

// A UDP port nobody holds now (the system's choice for a socket bound and closed at once).
int FreeUdpPort() {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  socklen_t length = sizeof(address);
  int port = 0;
  if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  if (fd >= 0) close(fd);
  return port;
}

// Whether the system's UDP tables hold a socket bound to `port` on any address.
bool UdpPortBound(int port) {
  char hex[8];
  std::snprintf(hex, sizeof(hex), ":%04X", port);
  for (const char* table : {"/proc/net/udp", "/proc/net/udp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local;
      fields >> slot >> local;
      if (local.size() > 5 && local.compare(local.size() - 5, 5, hex) == 0) return true;
    }
  }
  return false;
}

// Looks at the UDP tables over and over while it lives: whether `port` was ever bound.
class UdpPortWatch {
public:
  explicit UdpPortWatch(int port)
      : thread_([this, port] {
          while (!stop_) {
            if (UdpPortBound(port)) seen_ = true;
            std::this_thread::sleep_for(1ms);
          }
        }) {}
  ~UdpPortWatch() { Stop(); }
  UdpPortWatch(const UdpPortWatch&) = delete;
  UdpPortWatch& operator=(const UdpPortWatch&) = delete;
  bool Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return seen_;
  }

private:
  std::atomic<bool> stop_{false}, seen_{false};
  std::thread thread_;
};

// Counts the opens of one file from the moment it is made.
class OpenWatch {
public:
  explicit OpenWatch(const fs::path& file) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) watching_ = inotify_add_watch(fd_, file.c_str(), IN_OPEN) >= 0;
  }
  ~OpenWatch() {
    if (fd_ >= 0) close(fd_);
  }
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;
  bool Watching() const { return watching_; }
  int Opens() const {
    alignas(inotify_event) char events[4096];
    int opens = 0;
    for (ssize_t got; (got = read(fd_, events, sizeof(events))) > 0;) {
      for (char* at = events; at < events + got;) {
        auto* event = reinterpret_cast<inotify_event*>(at);
        if (event->mask & IN_OPEN) ++opens;
        at += sizeof(inotify_event) + event->len;
      }
    }
    return opens;
  }

private:
  int fd_;
  bool watching_ = false;
};

struct Names {
  int httpPort;  // a loopback listener's
  int udpPort;   // free, watched
};

enum class Beside { nothing, movie, pipe };

struct OneFileCase {
  std::string kind;
  Beside beside;        // what the text names in its folder
  std::string sibling;  // its name
  std::function<std::string(const Names&)> text;
};

std::string HlsPlaylist(const std::string& segment) {
  return "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:2.0,\n" + segment +
         "\n#EXT-X-ENDLIST\n";
}

std::string DashManifest(int port) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\" "
         "type=\"static\" mediaPresentationDuration=\"PT2S\" minBufferTime=\"PT1S\">\n"
         " <BaseURL>http://127.0.0.1:" + std::to_string(port) + "/</BaseURL>\n"
         " <Period>\n  <AdaptationSet mimeType=\"video/mp4\" contentType=\"video\">\n"
         "   <Representation id=\"1\" bandwidth=\"100000\" width=\"64\" height=\"48\" codecs=\"avc1.42c00a\">\n"
         "    <BaseURL>seg.mp4</BaseURL>\n"
         "    <SegmentBase indexRange=\"0-99\"><Initialization range=\"0-99\"/></SegmentBase>\n"
         "   </Representation>\n  </AdaptationSet>\n </Period>\n</MPD>\n";
}

std::string SessionDescription(int port) {
  return "v=0\no=- 0 0 IN IP4 127.0.0.1\ns=clip\nc=IN IP4 127.0.0.1\nt=0 0\nm=video " + std::to_string(port) +
         " RTP/AVP 96\na=rtpmap:96 H264/90000\n";
}

std::vector<OneFileCase> Cases() {
  return {
      {"HLS playlist naming a movie beside it", Beside::movie, "seg.ts",
       [](const Names&) { return HlsPlaylist("seg.ts"); }},
      {"HLS playlist naming a named pipe beside it", Beside::pipe, "fifo.ts",
       [](const Names&) { return HlsPlaylist("fifo.ts"); }},
      {"HLS playlist naming a loopback address", Beside::nothing, "",
       [](const Names& n) { return HlsPlaylist("http://127.0.0.1:" + std::to_string(n.httpPort) + "/seg.ts"); }},
      {"DASH manifest with a base URL", Beside::nothing, "", [](const Names& n) { return DashManifest(n.httpPort); }},
      {"concatenation script naming a movie beside it", Beside::movie, "part.mov",
       [](const Names&) { return std::string("ffconcat version 1.0\nfile part.mov\n"); }},
      {"session description", Beside::nothing, "", [](const Names& n) { return SessionDescription(n.udpPort); }},
  };
}

class MovieOneFile : public ::testing::Test {
protected:
  testsupport::TempDir dir;
};

TEST_F(MovieOneFile, ATextNamingOtherFilesOrAddressesIsAFileThatDoesNotOpen) {
  // The movies those texts name open on their own: what keeps the texts shut is the reader.
  // Each made as what its name says.
  ASSERT_TRUE(testsupport::MakeNumberedClip(dir / "seg.ts", 64, 48, 25, 50, 90));
  ASSERT_NE(Movie::Open(dir / "seg.ts"), nullptr);
  ASSERT_TRUE(testsupport::MakeNumberedClip(dir / "part.mov", 64, 48, 25, 50, 90));
  ASSERT_NE(Movie::Open(dir / "part.mov"), nullptr);
  ASSERT_TRUE(testsupport::MakePipe(dir / "fifo.ts"));

  LoopbackListener listener;
  ASSERT_NE(listener.Port(), 0);
  const Names names{listener.Port(), FreeUdpPort()};
  ASSERT_NE(names.udpPort, 0);
  ASSERT_FALSE(UdpPortBound(names.udpPort));

  // The movie's own descriptor, and the path alone as past the open-file limit.
  const std::function<platform::MoviePtr(const fs::path&)> opens[] = {
      [](const fs::path& path) { return Movie::Open(path); },
      [](const fs::path& path) { return Movie::Open(path, nullptr); }};
  for (const OneFileCase& c : Cases()) {
    const fs::path movie = dir / "x.mov";
    std::ofstream(movie, std::ios::trunc) << c.text(names);
    for (std::size_t way = 0; way < std::size(opens); ++way) {
      SCOPED_TRACE(c.kind + (way == 0 ? " (kept file)" : " (by path)"));
      std::optional<OpenWatch> opened;
      if (c.beside == Beside::movie) opened.emplace(dir / c.sibling);
      testsupport::PipeWatch pipeWatch(dir / "fifo.ts", 3s);
      UdpPortWatch udp(names.udpPort + 1);
      UdpPortWatch rtp(names.udpPort);
      const int connectionsBefore = listener.Connections();

      platform::MoviePtr opened_movie = opens[way](movie);

      EXPECT_EQ(opened_movie, nullptr) << "a text naming other resources opened as a movie";
      EXPECT_EQ(pipeWatch.Stop(), 0) << "the named pipe was opened";
      if (opened) {
        ASSERT_TRUE(opened->Watching());
        EXPECT_EQ(opened->Opens(), 0) << c.sibling << " was opened";
      }
      EXPECT_EQ(listener.Connections(), connectionsBefore) << "a connection reached the loopback listener";
      EXPECT_FALSE(rtp.Stop()) << "UDP port " << names.udpPort << " was bound";
      EXPECT_FALSE(udp.Stop()) << "UDP port " << names.udpPort + 1 << " was bound";
    }
  }
}

}  // namespace
