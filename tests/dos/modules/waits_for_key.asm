; Saves WAITING.TXT, then waits for a key, which no test gives.
%include "dos_exe.inc"
dos_exe
  write_file name, text, text_end
  xor ah, ah
  int 16h
  exit_with 0
name: db 'WAITING.TXT', 0
text: db 'waiting', 13, 10
text_end:
end_dos_exe
