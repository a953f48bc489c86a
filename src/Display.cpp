/*
 * Works on the labels and start point its callers pass in. CoverMonitor clears the start point,
 * WakeOnMouseMove sets it and compares later moves with it, and both windows fade through Form1's
 * timer.
 */
#include "Display.h"

#include "Unit1.h"
#include "Unit2.h"

using namespace forms;

bool SecondMonitor() { return Screen->MonitorCount() > 1; }

void CoverMonitor(TForm& Form, int Monitor, int& StartX, int& StartY, TLabel& Time, TLabel& Date, TLabel& Brand) {
  StartX = 0;
  StartY = 0;
  // Monitor must be a valid index, as Monitors returns null for others.
  const TMonitor& monitor = *Screen->Monitors(Monitor);
  Form.SetLeft(monitor.Left());
  Form.SetTop(monitor.Top());
  Form.SetClientWidth(monitor.Width());
  Form.SetClientHeight(monitor.Height());
  Brand.SetWidth(monitor.Width());
  Brand.SetLeft(0);
  Brand.SetTop(monitor.Height() / 2 - Brand.Height() / 2);
  Form.SetCursor(crNone);
  Time.SetCursor(crNone);
  Date.SetCursor(crNone);
  Brand.SetCursor(crNone);
}

void WakeOnMouseMove(int& StartX, int& StartY, int X, int Y) {
  // 0, 0 stands for no reference yet.
  if (StartX == 0 && StartY == 0) {
    StartX = X;
    StartY = Y;
    return;
  }
  if (X >= StartX - 20 && X <= StartX + 20 && Y >= StartY - 20 && Y <= StartY + 20) return;
  StartFadeOut();
}

void StartFadeOut() { Form1->Timer3blenderaus->SetEnabled(true); }

void CloseDisplay() {
  Form1->Close();
  if (SecondMonitor()) Form2->Close();
}
