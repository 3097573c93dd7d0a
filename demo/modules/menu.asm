; TUPIX.EXE of the demo courseware: its menu, which is the tupix program itself. tupix never
; runs this file (a hand-over to it starts tupix again); plain DOS does, and is told so.
%include "dos_exe.inc"
dos_exe
  mov dx, sentence
  mov ah, 09h
  int 21h
  exit_with 1
sentence:
  db 'TUPIX.EXE is the menu of this courseware; run the courseware with tupix.', 13, 10, '$'
end_dos_exe
