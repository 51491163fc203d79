// The render's pictures kept at the output size: found once, only for the same movie, sample and
// adjustments, and bounded per movie and in bytes, the movie keeping the most first.
#include "engine/kept_output_pictures.h"

#include <gtest/gtest.h>

namespace {

int keptMovies[3];

KeptOutputPictures::Key KeptKey(int movie, int32_t sampleTime) { return {&keptMovies[movie], sampleTime}; }

platform::PicturePtr SmallPicture() { return platform::NewPicture(8, 8); }  // 256 bytes

TEST(KeptOutputPictures, FoundOnlyForTheSameMovieSampleAndAdjustments) {
  KeptOutputPictures kept;
  auto picture = SmallPicture();
  picture->SetPixel(3, 4, 0x123456);
  kept.Keep(KeptKey(0, 100), *picture);
  auto found = kept.Find(KeptKey(0, 100));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Pixel(3, 4), 0x123456u);
  EXPECT_EQ(kept.Find(KeptKey(0, 100)), nullptr) << "a picture found is taken out";
  EXPECT_EQ(kept.Bytes(), 0u);
  kept.Keep(KeptKey(0, 100), *picture);
  picture->SetPixel(3, 4, 0);
  EXPECT_EQ(kept.Find(KeptKey(0, 100))->Pixel(3, 4), 0x123456u) << "the picture kept is apart from the one given";
  EXPECT_EQ(kept.Find(KeptKey(1, 100)), nullptr) << "another movie";
  EXPECT_EQ(kept.Find(KeptKey(0, 101)), nullptr) << "another sample";
  struct Change {
    const char* name;
    void (*apply)(KeptOutputPictures::Key&);
  };
  const Change changes[] = {
      {"brightness", [](KeptOutputPictures::Key& k) { k.brightness = 10; }},
      {"contrast", [](KeptOutputPictures::Key& k) { k.contrast = -5; }},
      {"zoom", [](KeptOutputPictures::Key& k) { k.zoom[0] = 150; }},
      {"zoom centre", [](KeptOutputPictures::Key& k) { k.zoom[2] = 20; }},
  };
  for (const Change& change : changes) {
    auto key = KeptKey(0, 100);
    change.apply(key);
    EXPECT_FALSE(kept.Has(key)) << "a picture with another " << change.name << " is not the one kept";
  }
}

TEST(KeptOutputPictures, BoundedPerMovieAndInBytesTheMovieKeepingMostFirst) {
  KeptOutputPictures kept(4 * 256, 3);  // four small pictures, three a movie
  for (int32_t t = 0; t < 4; ++t) kept.Keep(KeptKey(0, t), *SmallPicture());
  EXPECT_FALSE(kept.Has(KeptKey(0, 0))) << "a movie keeps its newest three";
  EXPECT_TRUE(kept.Has(KeptKey(0, 1)));
  kept.Keep(KeptKey(1, 0), *SmallPicture());
  kept.Keep(KeptKey(1, 1), *SmallPicture());
  EXPECT_FALSE(kept.Has(KeptKey(0, 1))) << "the movie keeping the most gives back its oldest";
  EXPECT_TRUE(kept.Has(KeptKey(1, 0))) << "the next clip's turn keeps its frames";
  kept.Keep(KeptKey(2, 0), *SmallPicture());
  EXPECT_FALSE(kept.Has(KeptKey(0, 2))) << "of two keeping as many, the one used least recently";
  EXPECT_TRUE(kept.Has(KeptKey(0, 3)));
  EXPECT_TRUE(kept.Has(KeptKey(1, 0)));
  EXPECT_TRUE(kept.Has(KeptKey(2, 0)));
  EXPECT_LE(kept.Bytes(), 4u * 256);
}

// A clip's last turn may start a whole turn before its fade frames: the pictures its next turn
// is known to show again are bounded in bytes only, and never pushed out by the movie's others.
TEST(KeptOutputPictures, PicturesShownAgainCountOnlyInBytes) {
  KeptOutputPictures kept(8 * 256, 2);
  for (int32_t t = 0; t < 5; ++t) kept.Keep(KeptKey(0, t), *SmallPicture(), true);
  for (int32_t t = 10; t < 13; ++t) kept.Keep(KeptKey(0, t), *SmallPicture());
  for (int32_t t = 0; t < 5; ++t) EXPECT_TRUE(kept.Has(KeptKey(0, t))) << "shown again: " << t;
  EXPECT_FALSE(kept.Has(KeptKey(0, 10))) << "the others keep their bound of two";
  EXPECT_TRUE(kept.Has(KeptKey(0, 12)));
  kept.Keep(KeptKey(1, 0), *SmallPicture(), true);
  EXPECT_LE(kept.Bytes(), 8u * 256) << "the bytes bound holds for all";
}

TEST(KeptOutputPictures, APictureLargerThanTheBoundIsNotKept) {
  KeptOutputPictures kept(100, 8);
  kept.Keep(KeptKey(0, 0), *SmallPicture());
  EXPECT_FALSE(kept.Has(KeptKey(0, 0)));
  EXPECT_EQ(kept.Bytes(), 0u);
}

}  // namespace
