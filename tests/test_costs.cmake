# Scheduling of the long tests: each one's COST is about the seconds it takes
# (the whole games keep the game's own pace, so they take about as long in
# the sanitizer builds as in the normal one). A parallel ctest run starts the
# costliest first, and scripts/run-tests hands out the display tests of every
# build in this order, so that no long test is left to start last. Tests not
# named here cost nothing (they take a second or less); a name that no longer
# exists is ignored.
set(game_test_costs
  # Whole games and the desk (the display tests)
  PowerCutEndToEnd.TwoHundredCutsLoseNoCoin 310
  VersusGameEndToEnd.AgainstOpponentZeroToItsEndThenBackToAttract 150
  PracticeGameEndToEnd.CoinsSelectEightPucksGameOverAndBackToAttract 110
  VersusGameEndToEnd.TwoPlayersBothThrowingFromTheFifoToTheEndThenBackToAttract 105
  GameEndToEnd.AttractLoopSkipsThroughItsScreensAndTheAttractGameWithoutGrowing 100
  PracticeGameEndToEnd.ATournamentGameFromTheAgreementToItsSavedEntry 77
  PracticeGameEndToEnd.MenusStartAVersusGameAndTheIdleCountdownConfirms 60
  RemoteMatchEndToEnd.ADroppedOpponentSendsThePlayerToTheMainMenuWithTheNextGameFree 45
  LanMatchEndToEnd.TheSecondaryPlaysOnThePrimarysServer 45
  RemoteMatchEndToEnd.AChallengeAcceptedPlaysTheSameShotOnBothCabinets 42
  PracticeGameEndToEnd.DiagnosticScreensThroughTheServiceMenu 36
  AnnouncerEndToEnd.APracticeGameRecordedThroughTheWavSinkHoldsTheAnnouncersSpeech 34
  PracticeGameEndToEnd.MenusSkipDimmedItemsAndStartATwoPlayerGameOnTheChosenTable 31
  PracticeGameEndToEnd.ServiceMenuChangesThePriceAndSavesIt 23
  PracticeGameEndToEnd.RollingTheTrackballSteersTheSlidingPuck 23
  FlickTiming.TheSameFlickGivesTheSameSpeedOnABusyMachine 15
  GameEndToEnd.EscapeEndsTheGameWithStatusZero 1
  # The longest of the other suites
  LanNamespaces.OnePrimaryIsElectedReplacedWhenKilledAndOneRemainsAfterASplit 22
  ServerFixture.ASilentPlayerIsClosedAfterFiveSecondsAndItsOpponentTold 6
  HostileFixture.TheOtherMatchKeepsRelayingByteForByte 6
  ReceiveFixture.FiveSecondsOfSilenceMeanTheOpponentIsGoneUntilTheNextMatchStart 5
  SoundLevels.TheSpokenClipsAreTheSameBytesOnEveryRun 4
  FileSyncDaemon.ThreadsTransferOnTheReturnToAttract 4
  VenuePictures.EachVenueShowsItsOwnBarWithTheTable 4
  VenueKit.GivesTheSameBytesOnEveryRun 3
  VenueScreenshotTest.APracticeFrameInEveryVenueFromThreeCameras 3)

# The tests are discovered when their programs are built, so the costs are
# set by a file that ctest reads after the discovered tests (the last of the
# directory's test include files).
set(game_test_costs_file ${CMAKE_CURRENT_BINARY_DIR}/test_costs_include.cmake)
set(game_test_costs_text "")
list(LENGTH game_test_costs game_test_costs_length)
math(EXPR game_test_costs_last "${game_test_costs_length} - 1")
foreach(i RANGE 0 ${game_test_costs_last} 2)
  math(EXPR j "${i} + 1")
  list(GET game_test_costs ${i} name)
  list(GET game_test_costs ${j} seconds)
  string(APPEND game_test_costs_text "set_tests_properties([=[${name}]=] PROPERTIES COST ${seconds})\n")
endforeach()
file(CONFIGURE OUTPUT ${game_test_costs_file} CONTENT "${game_test_costs_text}")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${game_test_costs_file})
