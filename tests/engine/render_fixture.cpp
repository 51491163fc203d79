#include "tests/engine/render_fixture.h"

#include "engine/module1.h"
#include "platform/folderitem.h"

void RenderTest::SetUp() {
  auto scripted = std::make_unique<platform::ScriptedDialogs>();
  dialogs = scripted.get();
  previousDialogs = platform::SetDialogs(std::move(scripted));
  window = std::make_unique<Window1>();
  Module1::last147 = nullptr;
}

void RenderTest::TearDown() {
  window.reset();
  platform::SetDialogs(std::move(previousDialogs));
  Module1::scalingbeforeaddtomov = false;
  Module1::greedsoftensstones = true;
  Module1::last147 = nullptr;
}

std::filesystem::path RenderTest::MakeClip(const std::string& name, int red, int frames, double fps, int width,
                                           int height) {
  auto file = clips.Path() / name;
  EXPECT_TRUE(testsupport::MakeNumberedClip(file, width, height, fps, frames, red, {"-c:v", "png"}));
  return file;
}

folderitemandPtr RenderTest::AddClip(const std::filesystem::path& file) {
  auto clip = std::make_shared<folderitemand>(platform::FolderItem::FromPath(file));
  window->fft.push_back(clip);
  return clip;
}

void RenderTest::SetFields(const std::string& fps, const std::string& p1, const std::string& fading,
                           const std::string& width, const std::string& height) {
  window->fpsfield().SetText(fps);
  window->passf(0).SetText(p1);
  window->haivy().SetText(fading);
  window->wwfield().SetText(width);
  window->HField().SetText(height);
}

void RenderTest::Render(const std::string& codec) {
  dialogs->folderAnswers.push_back(platform::FolderItem::FromPath(output.Path()));
  platform::CompressionSettings settings;
  settings.codec = codec;
  dialogs->compressionAnswers.push_back(settings);
  window->Thisfunction(0);
}

std::array<int, 3> RenderTest::Decoded::Pixel(int n, int x, int y) const {
  std::size_t at = (std::size_t(n) * height * width + std::size_t(y) * width + x) * 3;
  if (at + 2 >= rgb.size()) return {-1, -1, -1};
  return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

RenderTest::Decoded RenderTest::Decode(const std::string& name) const {
  Decoded decoded;
  decoded.rgb = testsupport::DecodeRgb24(output.Path() / name, decoded.width, decoded.height, decoded.frames);
  return decoded;
}
