# Read by ctest after the discovered tests: the longest tests start first, so that on a fresh
# build tree (no timings from an earlier run yet) none starts last and runs on alone. Longest
# first; a name not present (a filtered run, a renamed test) is passed over.
set(kovrel_long_tests
  FrameSizes/RenderDecodeOnceTest.AboutOneDecodedFramePerOutputFrame/FourK10Bit
  RenderManyClips.ElevenHundredClipsRenderUnderAThousandOpenFiles
  LastFragment/RenderDamagedTimes.TheGoodClipsFramesAreAllWritten/FarPastTheScale
  Uses/GiantFrames.EveryUseOfAGiantMovieStaysWithinItsPeakMemory/largest_read
  Uses/GiantFrames.EveryUseOfAGiantMovieStaysWithinItsPeakMemory/largest_drop
  Uses/GiantFrames.EveryUseOfAGiantMovieStaysWithinItsPeakMemory/huge_render
  Uses/GiantFrames.EveryUseOfAGiantMovieStaysWithinItsPeakMemory/huge_read
  Uses/GiantFrames.EveryUseOfAGiantMovieStaysWithinItsPeakMemory/largest_render
  MovieFrameBound.AMovieOpensExactlyWhenItsFramesDecode
  MovieBusyOpen.SlowMoviesOpenOnACoreSharedWithABusyThread
  MovieWriter.OddSizeEncodesAtExactlyThatSizeWithEveryCodec
  Codecs/RenderYuvTest.FramesKeptInYuvGiveThePicturesOfTheRgbPath/h264
  Codecs/RenderYuvTest.FramesKeptInYuvGiveThePicturesOfTheRgbPath/png
  Movies/MovieFrameBytesBound.AMovieOpensOnlyWhenItsFrameFitsTheBound/6000x6000_mov
  Movies/MovieFrameBytesBound.AMovieOpensOnlyWhenItsFrameFitsTheBound/5000x5000_mov
  LastFragment/RenderDamagedTimes.TheGoodClipsFramesAreAllWritten/AllOnes
  LastFragment/RenderDamagedTimes.TheGoodClipsFramesAreAllWritten/LargestSigned)
set(kovrel_cost 1000)
foreach(test IN LISTS kovrel_long_tests)
  set_tests_properties(${test} PROPERTIES COST ${kovrel_cost})
  math(EXPR kovrel_cost "${kovrel_cost} - 10")
endforeach()
