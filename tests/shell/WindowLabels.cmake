# Read by ctest after the shell's tests are found: the tests that run the whole program in a
# window carry the label "window" (ctest -L window, -LE window).
foreach(window_test "SkirmishWindowTest.ASkirmishSetUpOnItsScreenIsPlayedAndItsSaveLoadsInANewStart"
    "XWindowDeveloperToolsTest.InTheDuelAPinShowsItsMarkerTheUnitListSelectsAndTheLayoutEditorUndoesADrag"
    "XWindowDeveloperToolsTest.ABreakInTheScenarioScriptShowsTheDebuggerWhichStepsAndRunsIntoTheBattle"
    "EditorWindowTest.ANewScenarioIsPaintedAndPeopledFromTheMainMenu"
    "XWindowEditorPlayTest.AScenarioBuiltInTheEditorIsPlayedWithBothSidesUnitsOnTheMap"
    "EditorPanelsWindowTest.TheAIPointsShowOnTheMapWhileTheAIDataPanelIsOpen"
    "EditorPanelsWindowTest.ADeletedMarkersSavedTextLeavesTheCampaignsTableWithTheNextSave"
    "AchievementEditorWindowTest.TheEditorsAchievementsButtonOpensTheGoalsDialog"
    "AchievementStarsWindowTest.TheEditorsKillAndLossGoalsAreMetInBattleRecordedAndShownAsTwoStars"
    "LobbyTwoProgramsTest.OnePlayersChallengeIsAcceptedInAnotherProgramWhosePlayStartsTheBattle"
    "LobbyTwoProgramsTest.TwoPlayersPlayByMailToTheSecondTurn"
    "XWindowGroundSurfacesTest.ShadowsDarkenTheGroundBesideTheMenAndTheStreamHasItsOwnSurface")
  set_tests_properties("${window_test}" PROPERTIES LABELS window)
endforeach()
set_tests_properties("XWindowLobbyTest.ThePlayerRegistersAndTheLobbyListsHisGames" PROPERTIES LABELS window)
# The longest runs of the program (hundreds of frames drawn in software) pass their 300 s under
# a loaded machine's cores only just: they get longer.
set_tests_properties("AsterValleyWindowTest.TheCrossingsSurvivorsBeginTheOrchardAfterTheProgramStartsAgain"
  PROPERTIES TIMEOUT 900)
