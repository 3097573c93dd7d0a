; Sounds the speaker at about 1000 Hz until a key is pressed, then returns to DOS with status 0.
%include "dos_exe.inc"
dos_exe
  mov al, 0B6h                ; timer channel 2: square wave, low byte then high byte
  out 43h, al
  mov ax, 1193                ; 1193180 Hz / 1193
  out 42h, al
  mov al, ah
  out 42h, al
  in al, 61h
  or al, 3                    ; the gate and the speaker on
  out 61h, al
  xor ah, ah
  int 16h
  in al, 61h
  and al, 0FCh
  out 61h, al
  exit_with 0
end_dos_exe
