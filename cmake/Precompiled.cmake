# Precompiled headers: a target parses the large system headers nearly all its sources include once, not in
# every source. Only headers of other projects go in: a change to one of ours rebuilds what includes it, no
# more.
option(TEXELFORGE_PCH "Precompile the system headers most sources include" ON)

set(TEXELFORGE_PCH_STD
  <algorithm> <array> <cmath> <cstdint> <filesystem> <functional> <map> <memory> <optional> <span> <string>
  <unordered_map> <utility> <variant> <vector>)
set(TEXELFORGE_PCH_QT_GUI
  ${TEXELFORGE_PCH_STD}
  <QByteArray> <QColor> <QCoreApplication> <QFont> <QImage> <QObject> <QPainter> <QString> <QStringList>)
set(TEXELFORGE_PCH_QT_WIDGETS
  ${TEXELFORGE_PCH_QT_GUI}
  <QApplication> <QBoxLayout> <QEvent> <QKeyEvent> <QLabel> <QMenu> <QPointer> <QPushButton> <QTimer>
  <QToolButton> <QWidget>)
set(TEXELFORGE_PCH_GTEST <gtest/gtest.h>)

# texelforge_precompile(TARGET HEADER…): the headers precompiled for the target's sources.
function(texelforge_precompile target)
  if(TEXELFORGE_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# texelforge_include_first(TARGET HEADER [PRECOMPILED…]): every source of the target sees HEADER (one of ours)
# ahead of its own includes: with the precompiled headers when they are on, else as a forced include.
function(texelforge_include_first target header)
  if(TEXELFORGE_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN} ${header})
  else()
    target_compile_options(${target} PRIVATE -include ${header})
  endif()
endfunction()
