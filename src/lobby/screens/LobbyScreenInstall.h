#pragma once
// Puts the lobby screen into the program: the UI files' TYPE LOBBY makes a CLobbyScreen that
// talks to the configured play-by-mail server (or the loopback one of SALIENT_TEST_SERVER)
// through the HTTP queue and starts its games through the game object; and the game object's
// version question goes to that server's info page. Called before the game object is made.
void InstallLobbyScreen();
