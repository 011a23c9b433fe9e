# Demonstration macro: lists the history and waits a moment.
CMDS
