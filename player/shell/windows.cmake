# zvshell_windows
