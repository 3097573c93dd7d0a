; Saves SAVED.TXT, then works on and never returns.
%include "dos_exe.inc"
dos_exe
  write_file name, text, text_end
forever:
  jmp forever
name: db 'SAVED.TXT', 0
text: db 'saved work', 13, 10
text_end:
end_dos_exe
