#pragma once
// Making the main window's controls from the control table and connecting their events.
#include <memory>
#include <span>

#include "app/control_table.h"
#include "platform/ui/controls.h"

class Window1;

// A new control of the row's class, with nothing applied yet.
std::unique_ptr<platform::Control> MakeControl(const ControlRow& row, Window1& window);
// Applies the row's stored values: name, index, text style, bounds, caption or text, items,
// visibility, ranges, timer settings. Raises no handler: nothing is connected yet.
void ApplyRow(platform::Control& control, const ControlRow& row);

// One connection of a control event to the window's handler of that name.
struct Connection {
  const char* control;
  int index;  // the array member it serves, -1 outside an array
  const char* event;
  const char* handler;
  void (*connect)(Window1& window, platform::Control& control);
};
// The 57 connections in connection order.
std::span<const Connection> Connections();
// Makes every connection of the control.
void ConnectEvents(Window1& window, platform::Control& control);
