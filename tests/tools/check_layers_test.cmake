# The layer check itself: a tree that keeps the rules passes, and each planted
# fault fails it with the offending file named.
#
#   cmake -DCHECK=<repo>/cmake/CheckLayers.cmake -DWORK=<scratch folder> -P check_layers_test.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT CHECK OR NOT WORK)
  message(FATAL_ERROR "usage: cmake -DCHECK=... -DWORK=... -P check_layers_test.cmake")
endif()

# A small tree of two windows in two folders, the flow of shell naming both.
function(make_tree root)
  file(REMOVE_RECURSE ${root})
  foreach(folder base platform model format folder desk publish filework access editor viewer setup shell)
    file(MAKE_DIRECTORY ${root}/${folder})
  endforeach()
  file(WRITE ${root}/platform/form_id.h "enum class FormId { frmLogin, frmMain };\n")
  file(WRITE ${root}/access/frmLogin.h "#include \"platform/form_id.h\"\nclass frmLogin {};\n")
  file(WRITE ${root}/access/frmLogin.cpp "#include \"access/frmLogin.h\"\n// Done: WindowDone(Outcome::LoggedIn).\n")
  file(WRITE ${root}/shell/frmMain.h "class frmMain {};\n")
  file(REMOVE_RECURSE ${root}/../apps)
  file(WRITE ${root}/../apps/tavrin-serve/serve_app.h "#include \"desk/desk.h\"\n")
  file(WRITE ${root}/../apps/tavrin-cli/main.cpp "#include \"cli_output.h\"\n#include \"access/login.h\"\n")
  file(WRITE ${root}/shell/qt_session_flow.cpp
       "#include \"access/frmLogin.h\"\n#include \"shell/frmMain.h\"\n// FormId::frmLogin, then FormId::frmMain\n")
endfunction()

function(expect_check root should_pass needle)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${root} -DAPPS=${root}/../apps -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(should_pass AND NOT rc EQUAL 0)
    message(FATAL_ERROR "a sound tree failed the check:\n${out}${err}")
  endif()
  if(NOT should_pass)
    if(rc EQUAL 0)
      message(FATAL_ERROR "a planted fault passed the check (${needle})")
    endif()
    string(FIND "${err}" "${needle}" at)
    if(at LESS 0)
      message(FATAL_ERROR "the check failed without naming ${needle}:\n${err}")
    endif()
  endif()
endfunction()

set(root ${WORK}/src)

make_tree(${root})
expect_check(${root} TRUE "")

# A window that opens a window of another folder by its FormId.
make_tree(${root})
file(APPEND ${root}/access/frmLogin.cpp "void Go() { ShowForm(FormId::frmMain); }\n")
expect_check(${root} FALSE "access/frmLogin.cpp: window names frmMain")

# A window that includes a window of another folder (and uses its class).
make_tree(${root})
file(WRITE ${root}/shell/frmMain.cpp "#include \"shell/frmMain.h\"\n#include \"access/frmLogin.h\"\nfrmLogin* login;\n")
expect_check(${root} FALSE "shell/frmMain.cpp: window names frmLogin")

# The older rules still hold: a folder beside another, and Qt in a core file.
make_tree(${root})
file(WRITE ${root}/editor/day_lines.cpp "#include \"viewer/grid_look.h\"\n")
file(WRITE ${root}/viewer/grid_look.h "\n")
expect_check(${root} FALSE "editor/day_lines.cpp: includes viewer/grid_look.h")
make_tree(${root})
file(WRITE ${root}/format/codec.cpp "#include <QString>\n")
expect_check(${root} FALSE "format/codec.cpp: core source includes Qt")

# The core's layers run one way: plain values below the formats, the formats
# below the folder, the folder below the desk.
make_tree(${root})
file(WRITE ${root}/model/merge.h "#include \"format/file_contents.h\"\n")
file(WRITE ${root}/format/file_contents.h "\n")
expect_check(${root} FALSE "model/merge.h: includes format/file_contents.h")
make_tree(${root})
file(WRITE ${root}/folder/whole_set.cpp "#include \"desk/desk_save.h\"\n")
file(WRITE ${root}/desk/desk_save.h "\n")
expect_check(${root} FALSE "folder/whole_set.cpp: includes desk/desk_save.h")

# A program that includes another program's header, or reaches out of its
# folder; a layer that includes a program's header.
make_tree(${root})
file(APPEND ${root}/../apps/tavrin-cli/main.cpp "#include \"tavrin-serve/serve_app.h\"\n")
expect_check(${root} FALSE "apps/tavrin-cli/main.cpp: includes tavrin-serve/serve_app.h, a file of the program tavrin-serve")
make_tree(${root})
file(APPEND ${root}/../apps/tavrin-serve/serve_app.h "#include \"../tavrin-cli/cli_output.h\"\n")
expect_check(${root} FALSE "apps/tavrin-serve/serve_app.h: includes ../tavrin-cli/cli_output.h from outside")
make_tree(${root})
file(WRITE ${root}/shell/session_flow.cpp "#include \"tavrin-cli/commands.h\"\n")
expect_check(${root} FALSE "shell/session_flow.cpp: includes tavrin-cli/commands.h, a file of the program tavrin-cli")

# Only the desktop asks and ends: filework may prompt and the layers above
# may use it, and the core may speak of a prompt in a comment.
make_tree(${root})
file(WRITE ${root}/platform/dialogs.h "void MsgBox(const char*);\n")
file(WRITE ${root}/filework/file_load.cpp
     "#include \"platform/dialogs.h\"\n#include \"folder/file_policy.h\"\nvoid F() { MsgBox(\"?\"); }\n")
file(WRITE ${root}/access/lock.cpp "#include \"filework/file_load.h\"\n")
file(WRITE ${root}/folder/file_policy.h "// a declined retry ends through EndProgram; FatalFileError tells\n")
expect_check(${root} TRUE "")

# The core asking, ending or reaching the desktop's file work, each named.
# (The lines hold no semicolon: the cases are split on "|" into a list.)
foreach(case IN ITEMS
        "folder/merge_save.cpp|void F() { MsgBox(\"Saved\") }|folder/merge_save.cpp: the core names MsgBox"
        "model/session.cpp|void F() { tavrin::EndProgram(2) }|model/session.cpp: the core names EndProgram"
        "publish/page.cpp|auto s = InputBox(\"Name?\")|publish/page.cpp: the core names InputBox"
        "folder/restore.cpp|void F() { FatalFileError(o, s, p, st) }|folder/restore.cpp: the core names FatalFileError"
        "desk/view_data.cpp|#include \"platform/dialogs.h\"|desk/view_data.cpp: the core includes platform/dialogs.h"
        "format/codec.h|#include \"filework/file_load.h\"|format/codec.h: the core includes filework/file_load.h")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 line)
  list(GET parts 2 needle)
  make_tree(${root})
  file(WRITE ${root}/filework/file_load.h "\n")
  file(WRITE ${root}/${file} "${line}\n")
  expect_check(${root} FALSE "${needle}")
endforeach()

file(REMOVE_RECURSE ${WORK})
message(STATUS "the layer check catches every planted fault")
