# Tests of Qt's virtual keyboard (support/virtual_keyboard.h): the keyboard opens a window of its
# own, so the program runs on a private X server (xvfb-run picks a free display) with Qt's xcb
# platform and the virtual keyboard as input method.
# CMake 3.25 has no TEST_LAUNCHER; the emulator prefix is the same mechanism for add_test.
set_target_properties(${RVX_TEST_TARGET} PROPERTIES
  CROSSCOMPILING_EMULATOR "xvfb-run;-a;-s;-screen 0 480x320x24")
set_property(TEST ${RVX_TEST_NAME} PROPERTY ENVIRONMENT_MODIFICATION
  "QT_QPA_PLATFORM=set:xcb" "QT_IM_MODULE=set:qtvirtualkeyboard")
