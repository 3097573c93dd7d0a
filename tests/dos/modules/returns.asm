; Writes SCORE.TXT into its folder, shows a line, and returns to DOS with STATUS (-DSTATUS=n).
%include "dos_exe.inc"
dos_exe
  mov ah, 9
  mov dx, shown
  int 21h
  write_file name, text, text_end
  exit_with STATUS
shown: db 'The module runs.', 13, 10, '$'
name: db 'SCORE.TXT', 0
text: db 'score 42', 13, 10
text_end:
end_dos_exe
