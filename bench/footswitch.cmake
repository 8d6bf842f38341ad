# Latency from a note-on on a JACK virtual port to the mapped function on the main thread.
include(${CMAKE_CURRENT_LIST_DIR}/jack_server.cmake)
