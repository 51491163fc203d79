// Temporaries of the final remux left by a killed render (".NAME.PID.part") go with the next
// render into their folder once their process no longer runs; nothing else is touched.
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "tests/engine/render_fixture.h"

namespace {

namespace fs = std::filesystem;

// The id of a process that has ended.
pid_t EndedProcess() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

TEST_F(RenderTest, TheNextRenderRemovesTemporariesWhoseProcessIsGone) {
  const std::string ended = std::to_string(EndedProcess());
  const std::string alive = std::to_string(getpid());
  struct Row {
    std::string name;
    bool removed;
  };
  const std::vector<Row> rows{
      {".kovrel_output.mov." + ended + ".part", true},
      {".o00001kovrel_output.mov." + ended + ".part", true},
      {".temptemp." + ended + ".part", true},
      {".a name. with dots.mov." + ended + ".part", true},
      {".another.mov." + alive + ".part", false},  // its process runs
      {"kovrel_output.mov." + ended + ".part", false},   // no leading dot
      {"." + ended + ".part", false},                    // no name
      {".kovrel_output.mov." + ended + ".part.mov", false},
      {".kovrel_output.mov." + ended + ".parts", false},
      {".kovrel_output.mov.x" + ended + ".part", false},
      {".kovrel_output.mov.0" + ended + ".part", false},
      {".kovrel_output.mov..part", false},
      {"notes.txt", false},
  };
  for (const Row& row : rows) std::ofstream(output.Path() / row.name) << "left over";
  fs::create_directory(output.Path() / (".folder.mov." + ended + ".part"));

  AddClip(MakeClip("a.mov", 200, 10));
  SetFields("25", "1", "0");
  Render();

  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(fs::exists(output.Path() / row.name), !row.removed);
  }
  EXPECT_TRUE(fs::is_directory(output.Path() / (".folder.mov." + ended + ".part")));
  EXPECT_TRUE(fs::exists(OutputFile()));
  EXPECT_TRUE(Messages().empty());
}

}  // namespace
