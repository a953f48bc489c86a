// What both display windows share: covering their monitor, the mouse test that wakes the
// display, starting the fade-out, and the rule that ends the program.
#pragma once

#include <forms/Forms.h>

// Whether the desk has more than one monitor, and so a Form2; asked afresh at every use.
bool SecondMonitor();

// What both windows do when shown: reset the mouse reference, cover the monitor, centre the
// brand text across it and hide the pointer over the window and its labels.
void CoverMonitor(forms::TForm& Form, int Monitor, int& StartX, int& StartY, forms::TLabel& Time, forms::TLabel& Date,
                  forms::TLabel& Brand);
// The mouse test of either window: the first point seen becomes the reference; a move of more
// than 20 pixels from it, on either axis, starts the fade-out.
void WakeOnMouseMove(int& StartX, int& StartY, int X, int Y);
// Starts Form1's fade-out, or lets it go on.
void StartFadeOut();
// Closes Form1, then Form2 if there is one; the pair ends the program.
void CloseDisplay();
