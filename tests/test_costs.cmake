# Read by ctest after the discovered tests: the longest tests start first, so that on a fresh
# build tree (no timings from an earlier run yet) none starts last and runs on alone. Longest
# first, by the longer of its two trees' times (the sanitizer tree's long tests are not the plain
# tree's); a name not present (a filtered run, a renamed test) is passed over.
set(kovrel_long_tests
  RenderManyClips.MoreClipsThanOpenFilesRenderUnderTheLimit
  LastFragment/RenderDamagedTimes.TheGoodClipsFramesAreAllWritten/FarPastTheScale
  FrameSizes/RenderDecodeOnceTest.AboutOneDecodedFramePerOutputFrame/FourK10Bit
  RenderTest.AClipPastTheBoundAsDecodersMeasureItLeavesTheListAndOneUnderItShows
  MoviePool.MoreMoviesThanDecodersReadInTurnGiveTheirOwnFrames
  MovieBusyOpen.SlowMoviesOpenOnACoreSharedWithABusyThread
  MovieReader.RandomAndBackwardOrderGiveTheRightFrames
  Formats/RenderOwnSizeTest.ConvertsOnlyTheRegionAndGivesTheWholeConversionsPixels/Yuv420TenBit
  Movies/MovieFrameBytesBound.AMovieOpensOnlyWhenItsFrameFitsTheBound/6000x6000_mov
  Formats/RenderOwnSizeTest.ConvertsOnlyTheRegionAndGivesTheWholeConversionsPixels/Yuv444
  Formats/RenderOwnSizeTest.ConvertsOnlyTheRegionAndGivesTheWholeConversionsPixels/Yuv422TenBitOdd
  Uses/GiantFrames.EveryUseOfAGiantMovieStaysWithinItsPeakMemory/largest_read
  Formats/RenderOwnSizeTest.ConvertsOnlyTheRegionAndGivesTheWholeConversionsPixels/Yuv420OddSource
  Formats/RenderOwnSizeTest.ConvertsOnlyTheRegionAndGivesTheWholeConversionsPixels/Yuv422
  Codecs/RenderYuvTest.FramesKeptInYuvGiveThePicturesOfTheRgbPath/png
  Formats/RenderOwnSizeTest.ConvertsOnlyTheRegionAndGivesTheWholeConversionsPixels/PlainFramesOnly
  Formats/RenderOwnSizeTest.ConvertsOnlyTheRegionAndGivesTheWholeConversionsPixels/Yuv420OddHeightOnly
  Movies/MovieFrameBytesBound.AMovieOpensOnlyWhenItsFrameFitsTheBound/5000x5000_mov
  PictureRegionTest.DrawsTheWholeConversionsPixelsFromOnlyTheRegion
  Codecs/RenderYuvTest.FramesKeptInYuvGiveThePicturesOfTheRgbPath/h264
  Formats/RenderOwnSizeTest.ConvertsOnlyTheRegionAndGivesTheWholeConversionsPixels/Yuv420
  Uses/GiantFrames.EveryUseOfAGiantMovieStaysWithinItsPeakMemory/huge_render
  MovieWriter.OddSizeEncodesAtExactlyThatSizeWithEveryCodec
  MovieFrameBound.AMovieOpensExactlyWhenItsFramesDecode
  Uses/GiantFrames.EveryUseOfAGiantMovieStaysWithinItsPeakMemory/largest_render
  Uses/GiantFrames.EveryUseOfAGiantMovieStaysWithinItsPeakMemory/largest_drop
  LastFragment/RenderDamagedTimes.TheGoodClipsFramesAreAllWritten/AllOnes
  LastFragment/RenderDamagedTimes.TheGoodClipsFramesAreAllWritten/LargestSigned)
set(kovrel_cost 1000)
foreach(test IN LISTS kovrel_long_tests)
  set_tests_properties(${test} PROPERTIES COST ${kovrel_cost})
  math(EXPR kovrel_cost "${kovrel_cost} - 10")
endforeach()
