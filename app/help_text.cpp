// The built-in help text shown by the help window.
#include "app/help_window.h"

// Returns a string literal with static storage, so the pointer stays valid for the whole run and
// must not be freed or written to. The text quotes control captions exactly as the control table
// gives them, such as "prev file", "> ||", "< F", ">F", "from seconds", "opn" and "Cancel after
// num frames:". It also states the table's starting texts: gettingthere 100, Fading 25, Equal Fade
// Duration 0, X and Y 50, extensions mov,mp4. A change on either side leaves the other describing
// controls differently.
const char* HelpText() {
  // A raw literal with delimiter HELP, so quotes and parentheses need no escaping and every source
  // line break is part of the text. The text starts with no leading newline and ends with one
  // before the closing delimiter. The sequence )HELP" must never appear inside it, or the literal
  // ends early. The bullets and the ellipsis are non-ASCII, so their bytes follow the compiler's
  // execution character set.
  return R"HELP(Kovrel 1.3 • a movie joining and video mixing program for .mov movie files.

Kovrel is freeware. You may use it and pass it on free of charge. It comes with no warranty of any kind: you use it at your own risk, and nobody is liable for any loss of data, time or anything else that its use may cause. Keep copies of your source movies.

WHAT IS NEW IN THIS VERSION
• When a clip has less material left than its step plus the crossfade into the next clip, the step now starts earlier in the clip, so it plays to the end of the clip instead of running out in the middle of a fade.
• Settings logs can now be read back after the program has been restarted. The clips are found by their file names in the folder of the log, so keep the log in the same folder as the movies.

SYSTEMS AND CODECS
Kovrel has been tried on current 64-bit desktop systems. Output movies were tried with the H.264, Motion JPEG and PNG codecs; other codecs offered in the compression dialog should work too.
Processing is slow: every output frame is put together picture by picture, with its fades, brightness, contrast and zoom, and then compressed. Large output sizes and long movies take a while; let it run.

INPUT
Drop two or more movie files, or folders holding them, on the main window. Folders are searched to any depth. The new files are sorted by name and added to the end of the clip list.
The clip list is played in its order, over and over. To change the order, show a clip with "prev file" and "next file" and move it with "up" and "down"; "remove" takes the shown clip out of the list. The label beside the buttons shows the clip's place, the number of clips and the file name, for example 3/10 mymovie.mov.
When the list was empty before a drop, the FPS, Output Width and Output Height fields are filled in from the first new movie.

PLAY LENGTHS P1 TO P4
Each turn of a clip plays for one step. The step lengths, in seconds, come from the fields p1, p2, p3 and p4, used in a repeating cycle; empty fields are left out of the cycle. Each step is followed by the next clip in the list.
Example: p1 = 2, p2 = 1, p3 = 0.5 and p4 empty, with four movies A, B, C and D:
A plays 2 s, B 1 s, C 0.5 s, D 2 s, then A 1 s, B 0.5 s, C 2 s, D 1 s, then A 0.5 s, B 2 s …
Because three lengths cycle over four movies, a movie's length changes from one turn to the next. With the same number of lengths as movies every movie would keep its own length.
Step lengths are rounded to whole output frames; what is cut off is carried over to the next step, so the timing does not drift.
The render goes on until every clip has run out of material.

CLIP OPTIONS (RIGHT-HAND SIDE)
These settings belong to the clip shown in the clip editor. Each clip keeps its own.

File start
• "File start" is the point of the movie, in seconds, where the clip's first turn begins. Type a value and press Return to apply it.
• The small player shows the clip. "Cue" moves the player to the file start, "> ||" plays and pauses (the space bar does the same), and dragging in the bar above the player moves through the movie.
• "Set" makes the player's position the file start.
• "< F" and ">F" move the file start 0.08 second back or forward, for fine adjusting.
• "test" copies the player's picture into the preview picture below it.

File Dur
The length of the clip's movie in seconds. It is only shown; you cannot change it.

File color
Click the rectangle under "file color" and choose a colour: the clip's pictures are replaced by that solid colour, and its length is taken from the longest clip that is not a solid colour. A right-click on the rectangle removes the colour again. A solid colour clip is marked with "**" in front of its place in the clip navigation label, for example **2/4.

File gettingthere
Sets how far the clip's start moves on, in percent of each second it plays, so that its next turn knows where to continue:
• 100: each turn continues where the last one stopped. A clip played in 2-second steps moves on 2 seconds per turn.
• 50: the clip moves on 1 second for a 2-second step, so each turn repeats the second half of the last one.
• 0 or 25: the clip moves on very little; 0 in this field means blank, and then the master gettingthere is used.
• Values above 100 skip material: at 200 a 2-second step moves the start on 4 seconds, and the 2 seconds in between are never shown.
File gettingthere 2 multiplies the first one: 50 and 200 together give 100. When file gettingthere is blank, file gettingthere 2 multiplies the master gettingthere instead. "Stretch Durations" fills it in for you (see below).

Increment with other Mov
When checked, the clip's start also moves on while other clips play, by the same amount as the clip that plays. A right-click on the check box applies it to every clip in the list.

Brightness and Contrast
The two sliders run from -100 to 100; 0 leaves the picture as it is. The value is shown beside the slider's label. A right-click on a slider or on its label sets it back to 0. The preview picture under the player shows the result.

Zoom % with X and Y
"Zoom %" enlarges the picture: 200 shows half the width and height, enlarged to fill the frame. 0 or 100 means no zoom; values below 100 count as 100.
X and Y (0-100 %) place the enlarged part: 0 is the left or top edge, 50 the middle, 100 the right or bottom edge. Both start at 50. Zoom values are kept as whole numbers.

GLOBAL SETTINGS (LEFT-HAND SIDE)
gettingthere
The master gettingthere, in percent (100 by default), used by every clip whose file gettingthere is blank.

Fading and Equal Fade Duration
"Fading" is the length of the crossfade from one clip into the next, in percent of the step (25 by default). 0 gives hard cuts.
"Equal Fade Duration" is a fade length in frames. When it is above 0, every fade becomes a mix of that number of frames and 45 % of the step, weighted by the Fading percentage, so that fades stay about the same length whatever the step. 0 (the default) turns it off.

Clear files
Empties the clip list, after asking you first.

FPS, Output Width and Output Height
The frame rate and the frame size of the output movie. They are filled in from the first movie you drop on an empty list, and you can change them. An empty Output Width gives 1024 x 768.
"Scale Mov frames to output size" scales every movie's pictures to the output size; without it pictures keep their own size. It is checked for you once you have shown clips of two different widths, unless you have unchecked it since the list was last cleared.

BPM and tap tempo
Type a tempo into the BPM field and the seconds per beat appear to the right of "BPM ->". "/2", "*2", "/3" and "*3" halve, double, divide by three or triple the seconds. Copy the result into the p fields yourself.
Tap tempo: click "tap" in time with the music, or press the T key, or click the bare window background in the narrow band just below "Start Processing". The BPM is the average of all taps so far. A pause of more than 3 seconds, or a right-click on "tap", starts a new measurement. Clicking "tap" also takes the keyboard focus away from the text fields, so that the T key taps.

Cancel after num frames
When the output has more frames than this number, the step being written ends and every later step writes only one frame, so the render finishes quickly. Leave it empty for no limit. "from seconds" turns a number of seconds typed in this field into frames at the FPS.

Stretch Durations
Sets file gettingthere 2 of every clip from the material each clip has left after its file start, so that the clips run out at about the same time: the clip with the most left gets 100, the others proportionally less. The number in the "Cancel after num frames:" field, from 0 to 100, softens this: 0 stretches fully, 100 leaves every clip at 100.

File extensions
"file extension (comma,list)" lists the file types taken from a drop, separated by commas without blanks, for example mov,mp4. Case does not matter. Leave it empty to take every file. Files whose names begin with a dot are skipped.

RENDERING
Click "Start Processing" and choose the folder for the result. Then choose the codec and quality in the compression settings dialog. The output movie is called kovrel_output.mov; an existing file is never overwritten, a numbered name is used instead.
Clips that cannot be opened as movies, or that have no picture, are taken out of the list before rendering.
While the render runs, the status line under the button shows how many seconds of output have been written. When it has finished, the status line shows "Finished" with the length, and a "Done processing" window appears; click it or press a key to close it.
To cancel, hold Ctrl and . (period). Everything written until then is kept as a playable movie.

SETTINGS LOG
"log" writes the play lengths, the extensions, the output size, the master gettingthere, the fade settings and every clip's options into a text file, "Kovrel log.txt", in the folder of the clip shown in the clip editor. FPS, the frame limit and the scaling box are not logged.
A right-click on "log", or "opn", reads a log back: the fields are set, and the clip list is rebuilt from the movies named in the log, found in the log's own folder.

VERSION HISTORY
• 1.3: a clip's step starts earlier when the clip has too little material left; settings logs can be read after a restart.
• 1.2: Stretch Durations, the BPM converter, tap tempo and the settings log.
• 1.1: brightness, contrast, zoom and solid colour clips; Equal Fade Duration.
• 1.0: first release: play lengths, crossfades and gettingthere.
)HELP";
}
