/*
 * Finds a window's widgets and its timer for the tests and returns them with their real types. One
 * template does the search, and a macro wraps it in a named function per component, so a test
 * writes DBGrid1(form). The cursor and the data source are reached through the grid instead. The
 * window keeps ownership of what is returned.
 */
#pragma once

// The main window's components, found by the objectName the window gives each of them.

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "app/data_source.h"
#include "app/db_grid.h"
#include "app/db_navigator.h"
#include "app/navy_splitter.h"
#include "app/spin_edit.h"
#include "core/table_cursor.h"

namespace znt::testing {

// Both type and objectName must match, at any depth below `form`. A miss ends the program through
// qFatal, so callers need no null check.
template <typename Component>
Component* FindPart(const QObject& form, const char* name) {
  auto* part = form.findChild<Component*>(QString::fromLatin1(name));
  if (!part) qFatal("The window has no component %s", name);
  return part;
}

// #Name makes the function's name the text searched for: (QTimer, Timer1) defines Timer1(form),
// which looks up "Timer1". Renaming a component in the window therefore means renaming it here.
#define ZNT_FORM_PART(Type, Name) \
  inline Type* Name(const QObject& form) { return FindPart<Type>(form, #Name); }
ZNT_FORM_PART(QFrame, Panel1)
ZNT_FORM_PART(QFrame, Panel2)
ZNT_FORM_PART(QFrame, Panel3)
ZNT_FORM_PART(QFrame, Panel4)
ZNT_FORM_PART(QFrame, Panel5)
ZNT_FORM_PART(QScrollArea, ScrollBox1)
ZNT_FORM_PART(QScrollArea, ScrollBox2)
ZNT_FORM_PART(QLabel, Image1)
ZNT_FORM_PART(QLabel, LabelTime)
ZNT_FORM_PART(QLabel, LabelReadOnly)
ZNT_FORM_PART(QLabel, Label1)
ZNT_FORM_PART(QLabel, Label2)
ZNT_FORM_PART(QLabel, Label3)
ZNT_FORM_PART(QLabel, LabelXY)
ZNT_FORM_PART(NavySplitter, Splitter1)
ZNT_FORM_PART(NavySplitter, Splitter2)
ZNT_FORM_PART(NavySplitter, Splitter3)
ZNT_FORM_PART(QGroupBox, GroupBox1)
ZNT_FORM_PART(QGroupBox, GroupBox2)
ZNT_FORM_PART(QGroupBox, GroupBox3)
ZNT_FORM_PART(SpinEdit, SE_W)
ZNT_FORM_PART(SpinEdit, SE_H)
ZNT_FORM_PART(QListWidget, ListBuf)
ZNT_FORM_PART(DbNavigator, DBNavigator1)
ZNT_FORM_PART(QToolButton, SpeedButton1)
ZNT_FORM_PART(QToolButton, SpeedButton2)
ZNT_FORM_PART(QToolButton, SpeedButton3)
ZNT_FORM_PART(QToolButton, ButtonStation)
ZNT_FORM_PART(DbGrid, DBGrid1)
ZNT_FORM_PART(QPlainTextEdit, ListRes)
ZNT_FORM_PART(QTimer, Timer1)
#undef ZNT_FORM_PART

// The grid's cursor (Table1), reached through the grid's data source.
inline TableCursor* Table1(const QObject& form) { return &DBGrid1(form)->Source().DataSet(); }
// The grid's data source.
inline DataSource* DataSource1(const QObject& form) { return &DBGrid1(form)->Source(); }

}  // namespace znt::testing
