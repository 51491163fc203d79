#pragma once
// Module1: the program's shared helpers and the module-wide flags and caches that outlive any
// handler. Every variable exists once for the run and starts at its value below; the object
// variables are caches released by ReleaseObjects when the program ends.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/folderitem.h"
#include "platform/media/picture.h"

// Accumulator buffer of the experimental picture effects (engine/picture_effects.h).
class rgbm;

namespace Module1 {

extern bool COMBIN00DOT29;
extern bool scalingbeforeaddtomov;    // frame scaling, set by "Scale Mov frames to output size"
extern bool greedsoftensstones;       // True: frame-by-frame rendering with crossfades
extern bool Falsekat;                 // never set
extern bool shiftkeydownwhenstarted;  // Shift held when the render started
extern bool advancedcontrolsmon1343;  // never set
extern bool siv;                      // never set
extern platform::Color lackcoloris;
extern double param_one;
extern std::shared_ptr<rgbm> rgbmp;
extern double param_one_i;
extern bool rgb_hsv_whocares;
extern int32_t pixelsc_posint;
extern double pixelsc_pos_float;
extern bool fixyou820;
extern double v3prev;
extern platform::PicturePtr pixelsctemp;
extern double pixelsc_pos_float_speed;
extern platform::FolderItemPtr last147;            // the folder chosen last; none at first
extern platform::PicturePtr solidcolorquicker;     // the one solid-colour picture of every clip

// The never-overwrite naming rule: `name` itself when free, else "o" + counter ("00000") +
// `name`, the first free in counter order. None for a none folder, and none when every
// candidate up to the five-digit names is refused; callers treat none as a failure to create.
platform::FolderItemPtr Childfamilymadness1253(const platform::FolderItemPtr& folder,
                                               const std::string& name);
// The naming rule with its last counter as a parameter.
constexpr int32_t kLastNamingCounter = 99999;
platform::FolderItemPtr FirstFreeChild(const platform::FolderItemPtr& folder, const std::string& name,
                                       int32_t lastCounter);

// The folder chooser that starts in the folder chosen last; none when cancelled.
platform::FolderItemPtr SelectFolderiremember();

// A frame rate from a movie time scale: divided by 10 while above 121, then multiplied by 10
// while between 0 and 10 (600 gives 60, 2997 gives 29.97, 5 gives 50).
double fpsfromtimescale(double x);
// The same rate without the event passes, for a look ahead that must not run the event loop.
double QuietFrameRate(double timeScale);

// The text after the last "." of a file name; "" without one or when it ends the name.
std::string getfileextension(const std::string& s);

// The value of a settings-log line: the text between its first and second ":".
std::string rvaluedd(const std::string& s);

// The program's none.
constexpr std::nullptr_t mon1237() { return nullptr; }

// Fills the whole drawing surface in its current fore colour.
void Fillrectrees(platform::Graphics& g);

// Releases the module's object variables (last147, pixelsctemp, rgbmp, solidcolorquicker).
void ReleaseObjects();

}  // namespace Module1
