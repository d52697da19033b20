# The frame's version: that of the systemepc release it comes with. A
# project made with new-driver asks for the version it was made with.
set(SYSTEMEPC_FRAME_VERSION 1.0.0)
