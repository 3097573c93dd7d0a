; Shows a line and waits for a key; returns to DOS with the key's character as its status.
%include "dos_exe.inc"
dos_exe
  mov ah, 9
  mov dx, shown
  int 21h
  xor ah, ah
  int 16h
  mov ah, 4Ch
  int 21h
shown: db 'Press a key.', 13, 10, '$'
end_dos_exe
