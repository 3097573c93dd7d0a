; Takes the picture B1.DAT away (the next start-up of the courseware misses it), writes LEFT.TXT,
; and hands over to TUPIX.EXE as a DOS program starts another: it gives back the memory it does
; not need and loads and runs the program (int 21h, AX=4B00h). Returns 9 if that fails.
%include "dos_exe.inc"
dos_exe
  mov bx, 128                 ; paragraphs kept: PSP, code and stack
  mov ah, 4Ah                 ; ES is the PSP at the start
  int 21h
  mov ah, 41h
  mov dx, picture
  int 21h
  write_file left, text, text_end
  mov [block + 4], cs
  mov [block + 8], cs
  mov [block + 12], cs
  push cs
  pop es
  mov bx, block
  mov dx, program
  mov ax, 4B00h
  int 21h
  exit_with 9
picture: db 'B1.DAT', 0
left: db 'LEFT.TXT', 0
text: db 'left for the menu', 13, 10
text_end:
program: db 'TUPIX.EXE', 0
tail: db 0, 13
fcb: times 16 db 0
block: dw 0, tail, 0, fcb, 0, fcb, 0     ; environment, command tail, two FCBs
end_dos_exe
