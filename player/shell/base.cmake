# zvshell_base
