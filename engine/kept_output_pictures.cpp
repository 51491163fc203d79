/*
 * Pictures are grouped in a vector with one entry per movie, each holding a deque in the order
 * they were kept, and a counter clock_ stamps each movie's last use. Find hands a picture out and
 * removes it, erasing a movie's entry once it empties. Keep stores a copy, then trims the movie's
 * counted pictures to mostPerMovie_, and then trims across movies until the bytes fit. Each change
 * ends with Account, and the destructor reports zero.
 */
#include "engine/kept_output_pictures.h"

#include <algorithm>

#include "platform/media/movie.h"

// All three zoom values take part, so a clip whose zoom centre alone moved finds none of its
// earlier pictures.
bool KeptOutputPictures::Key::operator==(const Key& other) const {
  return movie == other.movie && sampleTime == other.sampleTime && brightness == other.brightness &&
         contrast == other.contrast && std::equal(zoom, zoom + 3, other.zoom) && crossfadePart == other.crossfadePart;
}

// A limit of 0 per movie becomes 1, so the check in Keep drops a counted picture only once a movie
// has two.
KeptOutputPictures::KeptOutputPictures(std::size_t mostBytes, std::size_t mostPerMovie)
    : mostBytes_(mostBytes), mostPerMovie_(std::max<std::size_t>(mostPerMovie, 1)) {}

KeptOutputPictures::~KeptOutputPictures() { platform::NoteProgramKeptPictureBytes(0); }

// Half the budget: the decoders of the clips in play and waiting keep the other half.
std::size_t KeptOutputPictures::MostBytes() const { return mostBytes_ ? mostBytes_ : platform::MovieFrameBudget() / 2; }

// Only the bytes beside frames are reported; the rest of a kept picture's bytes are not.
void KeptOutputPictures::Account() const { platform::NoteProgramKeptPictureBytes(besideFrames_); }

KeptOutputPictures::MovieKept* KeptOutputPictures::Of(const void* movie) {
  auto found = std::find_if(movies_.begin(), movies_.end(), [movie](const MovieKept& m) { return m.movie == movie; });
  return found == movies_.end() ? nullptr : &*found;
}

std::deque<KeptOutputPictures::Kept>::iterator KeptOutputPictures::Locate(MovieKept& movie, const Key& key) {
  return std::find_if(movie.pictures.begin(), movie.pictures.end(), [&key](const Kept& k) { return k.key == key; });
}

bool KeptOutputPictures::Has(const Key& key) {
  MovieKept* movie = Of(key.movie);
  return movie && Locate(*movie, key) != movie->pictures.end();
}

platform::PicturePtr KeptOutputPictures::Find(const Key& key) {
  MovieKept* movie = Of(key.movie);
  if (!movie) return nullptr;
  auto kept = Locate(*movie, key);
  if (kept == movie->pictures.end()) return nullptr;
  // Stamped before the removal, so a movie that still keeps pictures counts as just used in
  // DropFromTheMost's tie-break.
  movie->lastUse = ++clock_;
  platform::PicturePtr picture = std::move(kept->picture);
  bytes_ -= kept->bytes;
  besideFrames_ -= kept->besideFrames;
  movie->pictures.erase(kept);
  // The entry's pointer becomes an index for erase, so Of never finds a movie without pictures.
  if (movie->pictures.empty()) movies_.erase(movies_.begin() + (movie - movies_.data()));
  Account();
  return picture;
}

void KeptOutputPictures::Drop(MovieKept& movie, std::deque<Kept>::iterator kept) {
  bytes_ -= kept->bytes;
  besideFrames_ -= kept->besideFrames;
  movie.pictures.erase(kept);
}

void KeptOutputPictures::DropOldest(MovieKept& movie) { Drop(movie, movie.pictures.begin()); }

void KeptOutputPictures::DropOldestCounted(MovieKept& movie) {
  // Reached only when more counted pictures are kept than the most, so one is always found;
  // pictures marked shownAgain are skipped here.
  Drop(movie, std::find_if(movie.pictures.begin(), movie.pictures.end(), [](const Kept& k) { return !k.shownAgain; }));
}

void KeptOutputPictures::DropFromTheMost() {
  // The first in this order is the movie with the most pictures, and of equals the smallest
  // lastUse: sizes 3, 5, 5 with lastUse 9, 4, 7 pick the second.
  auto most = std::min_element(movies_.begin(), movies_.end(), [](const MovieKept& a, const MovieKept& b) {
    return a.pictures.size() != b.pictures.size() ? a.pictures.size() > b.pictures.size() : a.lastUse < b.lastUse;
  });
  DropOldest(*most);
  if (most->pictures.empty()) movies_.erase(most);
}

void KeptOutputPictures::Keep(const Key& key, const platform::Picture& picture, bool shownAgain) {
  const std::size_t bytes = platform::PictureBytes(picture);
  const std::size_t most = MostBytes();
  // A picture larger than the whole budget is not kept at all, and nothing else is dropped for it.
  if (bytes > most) return;
  MovieKept* movie = Of(key.movie);
  if (!movie) movie = &movies_.emplace_back(MovieKept{key.movie, {}, 0});
  movie->lastUse = ++clock_;
  const std::size_t beside = platform::PictureBytesBesideFrames(picture);
  movie->pictures.push_back({key, picture.Copy(), bytes, beside, shownAgain});
  bytes_ += bytes;
  besideFrames_ += beside;
  const auto counted = [](const Kept& kept) { return !kept.shownAgain; };
  if (std::size_t(std::count_if(movie->pictures.begin(), movie->pictures.end(), counted)) > mostPerMovie_)
    DropOldestCounted(*movie);
  while (bytes_ > most) DropFromTheMost();
  Account();
}
