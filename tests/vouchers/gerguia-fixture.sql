-- Slots of fixed partners for the voucher-generation chooser. The user's
-- company is 1. Partner 1 (ALFA) prices 12, 7 and 20 itself, 12 and 1154 with
-- DR UM, 30 with DR DOIS; partner 2 (BETA) has only an inactive price.
INSERT INTO servico (id, empresa, procedimento, descricao) VALUES
  (7, 1, 'GLIC', 'GLICEMIA'), (12, 1, 'HEMO', 'HEMOGRAMA'), (20, 1, 'URINA', 'URINA TIPO I'),
  (30, 1, 'CIR', 'CIRURGIA'), (1154, 1, 'CLIMED', 'CLINICA MEDICA');
INSERT INTO parceiro (id, nome, telefone) VALUES (1, 'CLINICA ALFA', '(71) 1111-1111'), (2, 'CLINICA BETA', '(71) 2222-2222');
INSERT INTO pmedico (id, parceiro, nome) VALUES (1, 1, 'DR UM'), (2, 1, 'DR DOIS');
INSERT INTO pendereco (id, parceiro, empresa, logradouro, numero, bairro, cidade, uf, cep, complemento) VALUES
  (1, 1, 1, 'RUA A', '10', 'CENTRO', 'SALVADOR', 'BA', '40000000', 'SALA 1'),
  (2, 1, 2, 'RUA A2', '12', 'CENTRO', 'FEIRA DE SANTANA', 'BA', '44000000', ''),
  (3, 2, 1, 'RUA B', '20', 'CENTRO', 'SALVADOR', 'BA', '40000000', '');
INSERT INTO pservico (id, parceiro, servico, medico, valor, comissao, status) VALUES
  (1, 1, 12, 0, 100.00, 10.00, 1), (2, 1, 7, 0, 50.00, 5.00, 1), (3, 1, 20, 0, 30.00, 3.00, 1),
  (4, 1, 12, 1, 120.00, 12.00, 1), (5, 1, 1154, 1, 200.00, 0.00, 1), (6, 1, 30, 2, 900.00, 100.00, 1),
  (7, 2, 12, 0, 90.00, 9.00, 0);
INSERT INTO agenda (id, parceiro, medico, medico2, dthinicial, endereco, status) VALUES
  (201, 1, 0, 0, NOW() + INTERVAL 1 DAY, 1, 1),
  (202, 1, 0, 0, NOW() + INTERVAL 2 DAY, 2, 1),    -- an address of company 2
  (203, 1, 0, 0, NOW() - INTERVAL 1 HOUR, 1, 1),   -- past
  (204, 1, 0, 0, NOW() + INTERVAL 3 DAY, 1, 0),    -- withdrawn
  (205, 1, 0, 0, NOW() + INTERVAL 4 DAY, 1, 1),    -- held by a voucher
  (206, 1, 0, 0, NOW() + INTERVAL 5 DAY, 1, 1),    -- held by a cancelled voucher
  (207, 1, 0, 0, NOW() + INTERVAL 12 HOUR, 1, 1),
  (210, 1, 1, 0, NOW() + INTERVAL 1 DAY, 1, 1),
  (211, 1, 1, 2, NOW() + INTERVAL 1 DAY, 1, 1),
  (212, 1, 1, 0, NOW() + INTERVAL 2 DAY, 1, 1),
  (220, 2, 0, 0, NOW() + INTERVAL 1 DAY, 3, 1);
INSERT INTO atendimento (id, empresa, empatendimento, status, dthcadastro, codbarras) VALUES
  (1, 1, 1, 0, '2026-01-10 10:00:00', '1001'), (2, 1, 1, 3, '2026-01-11 10:00:00', '1002');
INSERT INTO iatendimento (id, atendimento, empresa, empatendimento, agenda, parceiro, medico, servico) VALUES
  (1, 1, 1, 1, 205, 1, 0, 12), (1, 2, 1, 1, 206, 1, 0, 12);
