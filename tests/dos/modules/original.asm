; Stands for the DOS original of the courseware's own program, TUPIX.EXE: if it ever runs, it
; leaves ORIGINAL.TXT and returns 5.
%include "dos_exe.inc"
dos_exe
  write_file name, text, text_end
  exit_with 5
name: db 'ORIGINAL.TXT', 0
text: db 'the DOS original ran', 13, 10
text_end:
end_dos_exe
